/*
 * Each check maps settings to the failure text shown to the user, or to an empty string when they
 * pass. The checks keep no state, so the caller chooses their order and which ones to skip.
 */
#include "core/session/VideoChecks.h"

namespace tvx {

wxString ContainerCheckMessage(int container, int codecKind) {
    const bool x26x = codecKind == 1 || codecKind == 2 || codecKind == 3 || codecKind == 14;
    // Container 3 admits only the four x26x kinds, while any other container admits kinds 1..15. A
    // kind of 0 or 16 therefore fails in every container.
    const bool allowed = container == 3 ? x26x : (codecKind >= 1 && codecKind <= 15);
    return allowed ? wxString() : wxString("** Only x26* codecs can be of .mp4 extension ! ** ");
}

wxString InterlaceCheckMessage(int fieldOrder) {
    if (fieldOrder != 3)
        return wxString();
    return "Interlacing mode not supported ! Please contact support and provide a project sample";
}

wxString OddSizeMessage(int width, int height, bool fullChroma, bool chroma422,
                        const wxString& chromaName) {
    // Only 4:2:0 (neither full chroma nor 4:2:2) needs an even height; both subsampled layouts
    // need an even width.
    const bool oddHeight = !fullChroma && !chroma422 && height > 0 && height % 2 == 1;
    const bool oddWidth = !fullChroma && width > 0 && width % 2 == 1;
    if (!oddHeight && !oddWidth)
        return wxString();
    wxString message;
    if (oddHeight)
        message += "Height";
    if (oddHeight && oddWidth)
        message += " and ";
    if (oddWidth)
        message += "Width";
    message += " cannot be odd ! (Pixel Format : ";
    message += chromaName;
    message += ")";
    // When both sizes are odd the suggestion names the width: 1921x1081 in 4:2:0 gives "Height and
    // Width cannot be odd" and then "1921 is odd ! But you can use 1920 or 1922".
    const long long n = oddWidth ? width : height;
    message += wxString::Format("\n%lld is odd ! But you can use %lld or %lld", n, n - 1, n + 1);
    return message;
}

} // namespace tvx
