/*
 * Builds the host object: the constructor sets the error title, an optional error reporter, the
 * product facts and host info, then optionally loads the global settings. The destructor and
 * ReplaceCompressionSession both end a running session before anything else replaces or outlives
 * it.
 */
#include "core/host/tvxHost.h"

#include "core/host/ProductLogo.h"

tvxHost::tvxHost(std::int32_t kind_, bool withErrorHandler, bool loadSettings) : ovsHost(kind_) {
    errorTitle = "Tessavox Error";
    // The reporter is built from errorTitle, which is why the title is assigned first.
    if (withErrorHandler)
        errorHandler = std::make_unique<qmErrorHandler>("", errorTitle);
    tvxHost::SetProductInfo();
    InitHostInfo();
    if (loadSettings)
        LoadGlobalSettings();
}

tvxHost::~tvxHost() {
    // The session may still run encoder children and reader threads: they end before anything
    // else of the host goes.
    compressionSession.reset();
}

void tvxHost::SetProductInfo() {
    buildNumber = 544;
    productName = "Tessavox";
    versionText = "1.12.2";
    productUrl = "https://www.orvalen.example/tessavox/";
    updateArchiveName = "Changelog_Tessavox.zip";
    updateEntryName = "Tessavox.txt";
    updateArchiveUrl = "https://www.orvalen.example/downloads/Changelog_Tessavox.zip";
    userGuideUrl = "https://www.orvalen.example/tessavox/guide/#settings";
    currentBuild = buildNumber;
    contactUrl = "https://www.orvalen.example/contact/";
    logoData = ProductLogoData();
    logoSize = ProductLogoSize();
    extraDialogHeight = 48;
}

void tvxHost::ReplaceCompressionSession(tvx::CompressionSessionPtr session) {
    // Resetting first ends the old session before the new pointer is stored, so two sessions never
    // exist in the host at once.
    compressionSession.reset();
    compressionSession = std::move(session);
}

void DeleteHost(std::unique_ptr<tvxHost>& holder) {
    holder.reset();
}
