// loudness.cpp: two passes of ffmpeg's loudnorm. See loudness.h. Capture
// main thread.
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ffmpeg_pipe.h"
#include "music_clock.h"

namespace {

// A value of loudnorm's JSON report ("name" : "-23.51"), from its last
// report in `text`; NaN when absent.
double report_value(const std::string& text, const std::string& name)
{
    const size_t at = text.rfind("\"" + name + "\"");
    if (at == std::string::npos) return NAN;
    const size_t quote = text.find('"', text.find(':', at) + 1);
    if (quote == std::string::npos) return NAN;
    return std::strtod(text.c_str() + quote + 1, nullptr);
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

bool normalise_loudness(const std::string& wav_in, const std::string& wav_out, std::string& summary, std::string& error)
{
    std::string report;
    const std::string measure =
        "loudnorm=I=" + number(loudness_target) + ":TP=" + number(peak_ceiling) + ":LRA=11:print_format=json";
    if (!ffmpeg_run({"-loglevel", "info", "-i", wav_in, "-af", measure, "-f", "null", "-"}, report, error)) {
        if (error != "interrupted") error = "cannot measure the audio's loudness: " + error;
        return false;
    }
    const double input_i = report_value(report, "input_i"), input_tp = report_value(report, "input_tp");
    const double input_lra = report_value(report, "input_lra"), input_thresh = report_value(report, "input_thresh");
    const double offset = report_value(report, "target_offset");
    if (!std::isfinite(input_i) || !std::isfinite(input_tp) || !std::isfinite(input_lra) ||
        !std::isfinite(input_thresh) || !std::isfinite(offset) || input_i <= -70.0) {
        error = "cannot normalise the audio's loudness: it is silent or too short to measure";
        return false;
    }
    // One gain: the peaks move with the loudness. A small margin keeps them
    // under the ceiling after loudnorm's own rounding.
    const double target = std::min(loudness_target, peak_ceiling - 0.1 - (input_tp - input_i));
    const double range = std::min(50.0, std::max(11.0, std::ceil(input_lra + 1.0)));
    const std::string apply = "loudnorm=I=" + number(std::max(-70.0, target)) + ":TP=" + number(peak_ceiling) +
        ":LRA=" + number(range) + ":measured_I=" + number(input_i) + ":measured_TP=" + number(input_tp) +
        ":measured_LRA=" + number(input_lra) + ":measured_thresh=" + number(input_thresh) +
        ":offset=" + number(offset) + ":linear=true:print_format=json";
    if (!ffmpeg_run({"-loglevel", "info", "-i", wav_in, "-af", apply, "-ar", std::to_string(music_rate), "-c:a",
                     "pcm_s16le", "-f", "wav", wav_out},
                    report, error)) {
        if (error != "interrupted") error = "cannot normalise the audio's loudness: " + error;
        return false;
    }
    if (report.find("\"normalization_type\" : \"linear\"") == std::string::npos) {
        error = "ffmpeg's loudnorm could not normalise the audio by one gain (it would have changed its dynamics)";
        return false;
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "audio normalised by %+.2f dB: %.2f LUFS integrated (was %.2f), true peak %.2f dBTP (was %.2f)",
                  target - input_i, report_value(report, "output_i"), input_i, report_value(report, "output_tp"),
                  input_tp);
    summary = line;
    return true;
}
