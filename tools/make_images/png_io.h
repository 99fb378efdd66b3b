// PNG files in memory: 8-bit RGB (colour type 2) encoding with no time stamp
// or other varying chunk, so the same rows always give the same bytes; and
// decoding of any 8-bit PNG into RGB rows for the contact sheet.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> encode_png(const std::vector<uint8_t>& rgb, int width, int height);
// False when the bytes are not a PNG or it is not 8-bit RGB.
bool decode_png(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgb, int& width, int& height);
bool read_file(const std::string& path, std::vector<uint8_t>& bytes);
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
