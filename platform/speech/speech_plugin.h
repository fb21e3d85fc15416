#pragma once

#include "platform/plugin.h"

namespace quellmoth::platform::speech {

// Offline listening for the page, where the web view has no speech recognition.
//   "plugin:speech|start" {lang?}: starts recognising the microphone (English only); replies the
//     session number once the audio plays, or rejects with why it cannot listen.
//   "plugin:speech|stop": ends the running session; replies once its thread has ended.
// Events: "speech-heard" {session, text, final} (final once a silence ended the utterance) and
// "speech-ended" {session, error} (error null when stopped or the source ran out).
// A start while a session runs ends the older one first. Nothing here runs on the UI thread but
// the command's bookkeeping.
Plugin speech_plugin();

}  // namespace quellmoth::platform::speech
