/*
 * Gives command handlers a default name that derived classes may override.
 */
#include "net/rpc/YRPCCommandHandlerC.h"

YRPCCommandHandlerC::YRPCCommandHandlerC() = default;

YRPCCommandHandlerC::~YRPCCommandHandlerC() = default;

const char* YRPCCommandHandlerC::GetName() { return "YRPCCommandHandlerC"; }
