#pragma once
// Which launcher entries claim an event. A medium is claimed by the entries whose switched-on
// file specifications find a file in its root folder; a USB device by the entries whose
// switched-on device keys equal the device's key. Entries that are switched off take no part.
// Each claiming entry becomes one candidate, a copy of the entry holding only what was found.
#include <string>
#include <string_view>

#include "config/VazezozeData.h"
#include "config/VazezozeDataArray.h"
#include "detect/DeviceIdentity.h"
#include "launch/MatchObserver.h"
#include "platform/file_search.h"

// Sets `config.mediaRoot` to `root` and fills `candidates` (emptied first) with the file
// candidates of the medium.
void MatchFiles(CVazezozeData& config, const std::u16string& root, CVazezozeDataArray& candidates,
                platform::IFileSearch& files, CMatchObserver& observer);

// Fills `candidates` (emptied first) with the device candidates of the interface path. The
// identity may upper-case `path` (a device the driver does not know); the candidates get the
// path as it then stands.
void MatchDevice(const CVazezozeData& config, std::u16string& path, CVazezozeDataArray& candidates,
                 CDeviceIdentityParser& identities, CMatchObserver& observer);

// The extension a found name must end with: everything after the pattern's first '.', or the
// whole pattern when it has none.
std::u16string_view MainPatternExtension(std::u16string_view pattern);
// The extension a companion contributes: from its last '.' on, or the whole name without one.
std::u16string_view CompanionExtension(std::u16string_view companion);
