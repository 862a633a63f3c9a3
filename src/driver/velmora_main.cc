#include "driver/main_sequence.h"
#include "platform/host/host_start.h"

int main(int argc, char** argv) {
  StartHost(argc, argv);
  RunMainSequence();
}
