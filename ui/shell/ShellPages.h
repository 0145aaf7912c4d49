#pragma once

// The settings dialog's pages by number, in the order of their tabs: the page the shell shows,
// and the one ShowCodecDialog opens on.
enum ShellPage : int { kPageEncoding = 0, kPageSettings = 1, kPageGuide = 2, kPageAbout = 3 };
