// A contact sheet of the image files as the demo shows them: each picture
// upright, stretched to its card's proportions, with the loader's alpha applied and
// composited over the cloud background, labelled with its name and size.
#pragma once
#include <string>

bool write_contact_sheet(const std::string& imgz_dir, const std::string& out_path);
