#pragma once
// What the export tests share: an exporter instance driven handler by handler against the test
// host's suites, and presets built in the test.

#include "core/model/tvxOS.h"
#include "premiere/ExporterInstance.h"
#include "premiere/Selectors.h"
#include "testhosts/premiere/PproHost.h"
#include "testhosts/premiere/PproServedSuites.h"
#include "tests/shared/ExporterTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tvx::test::exporter {

// An instance with its default parameters, as the host has it after defining them.
class InstanceFixture : public ::testing::Test {
protected:
    void Start(pprohost::HostOptions options = PluginOptions()) {
        host = std::make_unique<pprohost::PproHost>(std::move(options));
        stdParms.interfaceVersion = 1;
        stdParms.GetBasicSuite = pprohost::HostBasicSuite;
        ppro::InstanceRec rec{host->ExporterID(), 0, nullptr};
        ASSERT_EQ(exSDKBeginInstance(&stdParms, &rec), 0);
        instance = static_cast<ExporterInstance*>(rec.privateData);
        ASSERT_NE(instance, nullptr);
        ppro::GenerateDefaultParamRec generate{host->ExporterID(), instance};
        ASSERT_EQ(exSDKGenerateDefaultParams(&generate), 0);
        ppro::PostProcessParamsRec post{host->ExporterID(), instance};
        ASSERT_EQ(exSDKPostProcessParams(&post), 0);
    }

    void TearDown() override {
        if (instance != nullptr) {
            ppro::InstanceRec rec{host->ExporterID(), 0, instance};
            EXPECT_EQ(exSDKEndInstance(&stdParms, &rec), 0);
            const auto problems = host->BalanceProblems();
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        }
    }

    pprohost::StoredParam& Param(const char* identifier) {
        return *host->Params().Find(identifier);
    }

    void SetValue(const char* identifier, const std::string& text) {
        std::string error;
        ASSERT_TRUE(host->Params().SetFromText(identifier, text, error)) << error;
    }

    // The stored preset with one slot changed, confirmed and stamped as the settings dialog
    // stores it on OK (the defaults are no longer in force).
    void SetRecordSlot(tvxOS::Slot slot, std::uint64_t value) {
        auto& arb = Param(ppro::kParamCodecPrefsButton).arb;
        tvxOS record = RecordFrom(arb);
        record.Set(tvxOS::SlotRecordReset, 0);
        record.Set(slot, value);
        StampParamsRecord(record);
        arb.assign(record.data(), record.data() + tvxOS::Size);
    }

    std::unique_ptr<pprohost::PproHost> host;
    ppro::StdParms stdParms{};
    ExporterInstance* instance = nullptr;
};

} // namespace tvx::test::exporter
