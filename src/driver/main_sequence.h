// SPDX-License-Identifier: MIT
// The whole run of Velmora, from start-up to the exit code.
#ifndef VELMORA_DRIVER_MAIN_SEQUENCE_H_
#define VELMORA_DRIVER_MAIN_SEQUENCE_H_

[[noreturn]] void RunMainSequence();

#endif  // VELMORA_DRIVER_MAIN_SEQUENCE_H_
