// SPDX-License-Identifier: MIT
// The descriptors vlm hands on. Every program it starts gets 0, 1 and 2
// and nothing more of ours (velmora the session's directory as well, which
// batch_run.h puts in place): whatever vlm itself was given beyond them,
// and everything it opens, is closed on exec. And 0, 1 and 2 are there
// before anything is opened, so that the session's directory can never
// take one of their numbers and reach a command as its input or output.
#ifndef VELMORA_VLM_DESCRIPTORS_H_
#define VELMORA_VLM_DESCRIPTORS_H_

void SealDescriptors();

#endif  // VELMORA_VLM_DESCRIPTORS_H_
