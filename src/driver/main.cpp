// The program: the demo, playing from the data folder platform/data/data_folder.h finds.
#include "driver/startup.h"

int main(int argc, char** argv) { demo_main(argc, argv); }
