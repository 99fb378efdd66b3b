// The program: the demo, played from the working directory (data/).
#include "driver/startup.h"

int main(int argc, char** argv) { demo_main(argc, argv); }
