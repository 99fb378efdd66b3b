// data_report.h: what the data folder failed to give, in one line for
// DEMO_VERBOSE=1.
//
// After start-up has loaded the music and the images (main thread),
// music_fault and images_fault look at the files again to say why something
// did not load; data_report puts both into the one line the driver prints.
// They only read the file system (stat, fopen, opendir) and change nothing;
// a fault they cannot tell apart is named by its symptom ("unreadable" with
// the system's reason). Something that loaded is never reported: an empty
// result means nothing to say. The images are counted by the caller, since
// only it knows which of them became textures.
#pragma once

#include <string>

// "" when `loaded`, else "music.it missing", "music.it unreadable (REASON)"
// or "music.it not a playable module" (empty, cut short, another format).
// `path` is the file the music was loaded from.
std::string music_fault(const std::string& path, bool loaded);

// "" when all `total` images loaded, else "imgz/ missing", "imgz/ unreadable
// (REASON)" or "N of TOTAL images of imgz/ unreadable". `folder` is imgz/'s
// path.
std::string images_fault(const std::string& folder, int loaded, int total);

// "" when both faults are "", else one line without its newline, naming the
// data folder ("" is the working directory) and what each fault means for
// the demo.
std::string data_report(const std::string& data_folder, const std::string& music, const std::string& images);
