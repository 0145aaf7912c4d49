#pragma once

// Window ids of the settings dialog's controls and row labels. They are fixed numbers: the help
// panel chooses its text by the id under the pointer, and a control and its row label share a
// text by sharing a help entry. Where a label and its control have the same id, both names are
// given.

namespace tvx {

enum DialogControlId : int {
    // Encoding page.
    kIdTradeoffLabel = 1001,
    kIdQualityRadio = 1002,
    kIdBitrateRadio = 1003,
    kIdFileSizeRadio = 1004,
    kIdCodecLabel = 1005,
    kIdCodecChoice = 1006,
    kIdQualityLabel = 1007,
    kIdQualitySlider = 1008,
    kIdBitrateLabel = 1009,
    kIdBitrateSlider = 1009,
    kIdFileSizeLabel = 1011,
    kIdFileSizeSlider = 1011,
    kIdSpeedLabel = 1013,
    kIdSpeedSlider = 1014,
    kIdAlphaDepthLabel = 1015,
    kIdAlpha8Radio = 1016,
    kIdAlpha16Radio = 1017,
    kIdStreamingLabel = 1022,
    kIdStreamingBox = 1023,
    kIdColoursLabel = 1024,
    kIdBitDepthChoice = 1025,
    kIdRangeChoice = 1026,
    kIdChromaChoice = 1027,
    kIdMiscLabel = 1028,
    kIdProfileChoice = 1029,
    kIdTuneChoice = 1030,
    kIdGopLabel = 1031,
    kIdGopSlider = 1032,
    kIdCompressionLabel = 1033,
    kIdSnappyBox = 1034,
    kIdChunksLabel = 1035,
    kIdChunksSlider = 1036,
    kIdAudioCodecLabel = 1037,
    kIdAudioAutoRadio = 1038,
    kIdAudioAacRadio = 1039,
    kIdAudioWaveRadio = 1040,
    kIdAudioBitrateLabel = 1042,
    kIdAudioBitrateSlider = 1043,
    kIdVrLabel = 1044,
    kIdVrChoice = 1045,
    kIdAlgorithmLabel = 1046,
    kIdDxtChoice = 1047,
    kIdDownscaleLabel = 1048,
    kIdDownscaleSlider = 1049,
    kIdGifQualityLabel = 1050,
    kIdGifQualitySlider = 1051,
    kIdWorkflowLabel = 1073,
    kIdMultiRenderBox = 1073,
    // Listed with the MultiRender help text; no control carries it.
    kIdMultiRenderSpare = 1074,
    kIdRemoveDuplicatesBox = 1097,
    kIdRemoveDuplicatesLabel = 1098,

    // Settings page.
    kIdWorkflowSettingsLabel = 1062,
    kIdOpenFolderBox = 1063,
    kIdWriteLogBox = 1064,
    kIdDebugLabel = 1066,
    kIdAvx512Box = 1067,
    kIdFilenameMetadataLabel = 1069,
    kIdAppendOptionsBox = 1070,
    kIdTimecodeBox = 1071,
    kIdXmpBox = 1072,

    // Help panel.
    kIdHelpText = 1075,
};

} // namespace tvx
