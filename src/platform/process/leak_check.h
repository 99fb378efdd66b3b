// leak_check.h: LeakSanitizer's check for a process that ends through _exit.
//
// check_leaks_before_exit() runs the leak check that a sanitizer build would
// run at exit, which _exit skips: with leaks found it ends the process with
// the sanitizer's exit code (ASAN_OPTIONS exitcode) after its report; without
// it returns. In a build without AddressSanitizer or LeakSanitizer it does
// nothing. Any thread (the check stops the others while it looks).
#pragma once

void check_leaks_before_exit();
