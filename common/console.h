// The console library: text screen, graphics plane, frames, dialog boxes, keyboard,
// services. Program code includes this header and nothing of platform/.
#pragma once

#include "buzzer.h"
#include "console_program.h"
#include "frames.h"
#include "gr.h"
#include "keys.h"
#include "popup.h"
#include "services.h"
#include "sjis.h"
#include "time_shown.h"
#include "txt.h"
