// The battle conversion behind "CC2-Battle -> CC2-Scenario/AlOOB/AxOOB": a CC2 battle file in, the
// three CC2 files Scenario, AlOOB and AxOOB out, in a folder the user chooses.
#pragma once

#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

inline constexpr const char* kMsgScenarioNotCreated = "new Scenario-file cannot be created.";
inline constexpr const char* kMsgAlOOBNotCreated = "new AlOOB-file cannot be created.";
inline constexpr const char* kMsgAxOOBNotCreated = "new AxOOB-file cannot be created.";

// The refusal of a battle file that one of the outputs would replace, naming both by their paths.
std::string battleIsOutputMessage(const std::string& battlePath, const std::string& outputPath);

// Refuses a battle file whose header ID line does not begin "41". Each output that cannot be
// written is reported on its own; the next one is still written. No message on success.
void BattleConvertCC2(EngineContext& ctx);

}  // namespace wendrake
