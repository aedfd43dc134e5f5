#pragma once
// The probe component of the pane tests and its own properties.

namespace probe {

inline constexpr const char* kProbeClsid = "{7A0B5E11-3C2D-4E6F-8A9B-0C1D2E3F4A5B}";
inline constexpr const char* kProbeProgId = "QOV.Probe.1";

enum : int {
  kSeparator = 1,  // option list in its help string
  kNote = 2,       // a help string with ":" but no ";"
  kTemplate = 3,   // "FileTemplateName"
  kData = 4,       // "DataFiLe": "file" in another case
  kScript = 5,     // edited by the component's own dialog
  kTotal = 6,      // VT_I8
  kLevel = 7,      // WORD
  kFill = 8,       // a colour
  kStrict = 9,     // refuses negative values
  kOutputPort = 10,
  kPageToGo = 11,
  kCaptionVisible = 224,
};

}  // namespace probe
