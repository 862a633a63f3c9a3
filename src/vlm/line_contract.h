// SPDX-License-Identifier: MIT
// Which lines of a batch vlm runs itself and which go to /bin/sh, as
// `vlm --help` tells it (the README holds the same table).
#ifndef VELMORA_VLM_LINE_CONTRACT_H_
#define VELMORA_VLM_LINE_CONTRACT_H_

#include <stdio.h>

void PrintLineContract(FILE* out);

#endif  // VELMORA_VLM_LINE_CONTRACT_H_
