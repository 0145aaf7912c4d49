#pragma once

// End codes of the settings dialog: what its shell ends the modal run with and what
// ShowCodecDialog answers every deliverable.
inline constexpr int kCodecDialogOk = 5100;
inline constexpr int kCodecDialogCancelled = 5101;
