# Sourced by end-to-end scripts: music_end_time MODULE DIR prints the time,
# in seconds from the start, at which libopenmpt plays order 18, row 38 of
# MODULE (where the demo ends), building a small helper in DIR the first time;
# it fails when the helper cannot be built or the module not read.
music_end_time() {
  local module=$1 dir=$2
  if [ ! -x "$dir/end_time" ]; then
    cat >"$dir/end_time.cpp" <<'CPP'
#include <libopenmpt/libopenmpt.h>
#include <cstdio>
#include <vector>
int main(int, char** argv) {
    std::vector<char> data;
    FILE* file = std::fopen(argv[1], "rb");
    if (!file) return 1;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) data.insert(data.end(), block, block + got);
    openmpt_module* module = openmpt_module_create_from_memory2(data.data(), data.size(), nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!module) return 1;
    std::printf("%.3f\n", openmpt_module_set_position_order_row(module, 18, 38));
}
CPP
    c++ -O1 -o "$dir/end_time" "$dir/end_time.cpp" -lopenmpt || return 1
  fi
  "$dir/end_time" "$module"
}
