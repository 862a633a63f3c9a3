// A batch that starts another batch hands control over to it, as under DOS,
// where naming a batch file in a batch line ends the running one and starts
// the new one. Here the other batch is started by running vlm, a separate
// process; left to itself it would run the new batch nested and return,
// and the outer interpreter would then read on in a vlm.bat that the nested
// velmora has just rewritten, at an offset that no longer means anything.
//
// So the interpreter gives each command it starts the write end of a pipe,
// named by the variable VLM_CHAIN. A vlm started with a usable VLM_CHAIN
// only sends the batch path and its arguments down the pipe and ends; the
// interpreter picks the request up when the command is over and goes on
// with that batch from its first line.
#ifndef VELMORA_PLATFORM_INTERPRETER_BATCH_CHAIN_H_
#define VELMORA_PLATFORM_INTERPRETER_BATCH_CHAIN_H_

#include <string>
#include <string_view>

#include "platform/interpreter/batch_expand.h"

constexpr const char* kChainVariable = "VLM_CHAIN";

// The number of arguments, the path and the arguments (from %0 on), each
// ended by a zero byte.
std::string EncodeChainRequest(std::string_view path, const BatchArguments& args);

// Decodes the first request in the bytes; anything after it is ignored.
// False when they do not begin with a whole one. The arguments start
// unshifted.
bool DecodeChainRequest(std::string_view bytes, std::string* path,
                        BatchArguments* args);

// True when VLM_CHAIN names a pipe to send a request down: we were started
// by a line of a running batch.
bool ChainRequested();

// Sends the request down the pipe named by VLM_CHAIN, when there is one.
// False when there is none, or it cannot take the request whole: the
// caller then runs the batch itself.
bool SendChainRequest(std::string_view path, const BatchArguments& args);

#endif  // VELMORA_PLATFORM_INTERPRETER_BATCH_CHAIN_H_
