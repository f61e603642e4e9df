#pragma once
// The drive scan: lists every mount path present now and compares the list with the previous
// scan's, so that a medium that arrived without a detailed notification is still noticed. The
// main window owns one scanner and keeps it for its whole life.
#include <string>
#include <vector>

#include "platform/volumes.h"

class CDriveScanner {
public:
    explicit CDriveScanner(platform::IVolumes& volumes) : volumes_(volumes) {}

    // Scans, updates the bookkeeping and returns the last path of this scan that the previous
    // scan did not list, or the empty string when there was none. Paths compare exactly and
    // case-sensitively.
    std::u16string ScanDrives();

    // Every mount path of the previous scan, in enumeration order; empty before the first scan.
    const std::vector<std::u16string>& KnownPaths() const { return knownPaths; }
    // The last path that any scan found new, until a later scan finds another one or the
    // removal of that medium has been handled (ClearLastNewPath).
    const std::u16string& LastNewPath() const { return lastNewPath; }
    void ClearLastNewPath() { lastNewPath.clear(); }
    // Whether LastNewPath() was among the paths listed before the latest scan; recomputed only
    // by scans made while LastNewPath() is not empty.
    bool LastNewPathKnown() const { return lastNewPathKnown; }

private:
    class Scan;
    void ListVolumeMountPaths(Scan& scan);
    void ListDriveRoots(Scan& scan);

    platform::IVolumes& volumes_;
    std::vector<std::u16string> knownPaths;
    std::u16string lastNewPath;
    bool lastNewPathKnown = false;
};
