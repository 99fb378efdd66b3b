// Lettering in one type (DejaVu Sans Bold) and the pictures that are mostly
// words: title, greetings, headings and captions.
#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "canvas.h"

// The letters of a picture as they are filled, one record per word or line,
// kept while a renderer points letter_recorder at a list (image_set.cpp does,
// to measure the lettering on screen); null otherwise. Written by that
// renderer only, on the generator's one thread.
struct recorded_letters {
    std::string text;
    cairo_matrix_t matrix;  // user space of the path
    cairo_path_t* path;     // owned by the list's holder (cairo_path_destroy)
};
extern std::vector<recorded_letters>* letter_recorder;

// Fills the current path, which holds the letters of `text`, with the current
// source, and records it when a recorder is set.
void fill_letters(cairo_t* cr, const char* text);

void draw_title(cairo_t* cr, double w, double h);
void draw_greet1(cairo_t* cr, double w, double h);
void draw_greet2(cairo_t* cr, double w, double h);
void draw_greet3(cairo_t* cr, double w, double h);
void draw_greet4(cairo_t* cr, double w, double h);
void draw_greet5(cairo_t* cr, double w, double h);
void draw_greet6(cairo_t* cr, double w, double h);
void draw_greet7(cairo_t* cr, double w, double h);
void draw_welove(cairo_t* cr, double w, double h);
void draw_startmove(cairo_t* cr, double w, double h);
void draw_veryslow(cairo_t* cr, double w, double h);
void draw_notice(cairo_t* cr, double w, double h);
void draw_thebeauty(cairo_t* cr, double w, double h);
void draw_dmove(cairo_t* cr, double w, double h);
void draw_chaos(cairo_t* cr, double w, double h);
void draw_village(cairo_t* cr, double w, double h);
