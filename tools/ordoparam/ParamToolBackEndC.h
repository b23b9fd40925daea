#pragma once

#include <memory>

#include "ParamToolOptionsC.h"
#include "params/UniParamsDbC.h"

class OapDBEnvironment;
class ParamToolConnectionC;

// The back end of a run with all it stands on: for --db-type oap the remote
// stack with its login and the server's database environment. The model is
// dropped first, the stack last.
class ParamToolBackEndC {
public:
    ParamToolBackEndC();
    ~ParamToolBackEndC();
    ParamToolBackEndC(const ParamToolBackEndC&) = delete;
    ParamToolBackEndC& operator=(const ParamToolBackEndC&) = delete;

    // Builds and loads the back end the options name. False with the
    // message printed and the exit code in *exitCode.
    bool Open(const ParamToolOptionsC& options, int* exitCode);
    UniParamsDbC& Model() { return *model_; }

private:
    bool OpenRemote(const ParamToolOptionsC& options);

    std::unique_ptr<ParamToolConnectionC> connection_;
    std::unique_ptr<OapDBEnvironment> environment_;
    std::unique_ptr<UniParamsDbC> model_;
};

// The opened back end of the options, or null with the message printed and
// the exit code in *exitCode.
std::unique_ptr<ParamToolBackEndC> OpenBackEnd(const ParamToolOptionsC& options, int* exitCode);
