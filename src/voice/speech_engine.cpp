/*
 * Guards espeak-ng's process-wide state with one Engine object, whose mutex each public function
 * holds until it returns. StartSpeechEngine must succeed first; FindVoice then turns settings into
 * an EngineVoice, and Synthesize selects that voice anew for each utterance. espeak-ng passes the
 * audio back through CollectSamples, which appends it to the caller's vector and reports whether
 * to stop.
 */
#include "voice/speech_engine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <strings.h>

#include <cstring>
#include <mutex>

namespace vantrel::voice {
namespace {

struct Engine {
  std::mutex mutex;
  bool started = false;
  int sample_rate = 0;

  ~Engine() {
    if (started) espeak_ng_Terminate();
  }
};

// Built on first use and destroyed at process exit, when espeak-ng is shut down if it had started.
Engine& TheEngine() {
  static Engine engine;
  return engine;
}

std::string StatusText(espeak_ng_STATUS status) {
  char text[512] = {};
  espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
  return text;
}

// Where one synthesis collects its samples; handed to espeak-ng as the
// utterance's user data.
struct Collector {
  // Both pointers are borrowed from the caller of Synthesize and stay valid because synthesis ends
  // before that call returns.
  const std::atomic<bool>* stop;
  std::vector<int16_t>* samples;
};

// Audio arrives in pieces, and a null wav brings none. The stop flag is read after the piece is
// stored, so a stopped utterance keeps what was made so far.
int CollectSamples(short* wav, int count, espeak_EVENT* events) {
  auto* collector = static_cast<Collector*>(events->user_data);
  if (collector == nullptr) return 0;
  if (wav != nullptr && count > 0) {
    collector->samples->insert(collector->samples->end(), wav, wav + count);
  }
  // Non-zero asks espeak-ng to stop synthesising.
  return collector->stop->load() ? 1 : 0;
}

// The language tags a voice lists, each after a priority byte.
bool ListsLanguage(const espeak_VOICE& voice, std::string_view language) {
  // An entry is a priority byte, the tag and a zero byte. For "en-us" the step is 5 + 2 = 7 bytes;
  // a zero where a priority byte would stand ends the list.
  for (const char* entry = voice.languages; entry != nullptr && *entry != 0;
       entry += std::strlen(entry + 1) + 2) {
    if (strcasecmp(entry + 1, std::string(language).c_str()) == 0) return true;
  }
  return false;
}

// The part after the last slash: "!v/m3" gives "m3", and a name without a slash is returned whole.
std::string_view FileName(const char* identifier) {
  std::string_view name = identifier == nullptr ? "" : identifier;
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// espeak-ng may also offer voices for related languages, so each candidate must list the exact
// tag, compared without regard to case.
const espeak_VOICE* FindByLanguage(const std::string& language) {
  espeak_VOICE wanted{};
  wanted.languages = language.c_str();
  const espeak_VOICE** voices = espeak_ListVoices(&wanted);
  for (; voices != nullptr && *voices != nullptr; ++voices) {
    const espeak_VOICE& voice = **voices;
    const bool mbrola = std::string_view(voice.identifier).starts_with("mb/");
    if (!mbrola && ListsLanguage(voice, language)) return &voice;
  }
  return nullptr;
}

bool HasVariant(const std::string& variant) {
  espeak_VOICE wanted{};
  wanted.languages = "variant";
  const espeak_VOICE** variants = espeak_ListVoices(&wanted);
  for (; variants != nullptr && *variants != nullptr; ++variants) {
    // Unlike the language tag, the variant must match in case: "M3" does not find "m3".
    if (FileName((*variants)->identifier) == variant) return true;
  }
  return false;
}

}  // namespace

SpeechStatus StartSpeechEngine() {
  Engine& engine = TheEngine();
  std::lock_guard lock(engine.mutex);
  if (engine.started) return SpeechStatus::Done();
  // Null selects espeak-ng's default data location.
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  espeak_ng_ClearErrorContext(&context);
  if (status == ENS_OK) {
    // In synchronous mode espeak_ng_Synthesize returns after the callbacks are done, which the
    // Collector on Synthesize's stack depends on.
    status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  }
  if (status != ENS_OK) {
    return SpeechStatus::Failed(
        "the espeak-ng speech engine cannot start: " + StatusText(status),
        SpeechProblem::kVoice);
  }
  espeak_SetSynthCallback(CollectSamples);
  engine.sample_rate = espeak_ng_GetSampleRate();
  // Set after every step has succeeded, so a failed start is tried again by the next call.
  engine.started = true;
  return SpeechStatus::Done();
}

int SpeechSampleRate() {
  Engine& engine = TheEngine();
  std::lock_guard lock(engine.mutex);
  return engine.sample_rate;
}

SpeechStatus FindVoice(const VoiceSettings& settings, EngineVoice* voice) {
  Engine& engine = TheEngine();
  std::lock_guard lock(engine.mutex);
  if (!engine.started) {
    return SpeechStatus::Failed("the speech engine has not started");
  }
  const espeak_VOICE* found = FindByLanguage(settings.language);
  if (found == nullptr) {
    return SpeechStatus::Failed(
        "espeak-ng has no voice for the language \"" + settings.language + "\"",
        SpeechProblem::kVoice);
  }
  // Copied into a string while the lock is held, as the voice list belongs to espeak-ng. With
  // variant "m3", an identifier "gmw/en-US" becomes "gmw/en-US+m3".
  voice->name = found->identifier;
  if (!settings.variant.empty()) {
    if (!HasVariant(settings.variant)) {
      return SpeechStatus::Failed(
          "espeak-ng has no voice variant \"" + settings.variant + "\"",
          SpeechProblem::kVoice);
    }
    voice->name += "+" + settings.variant;
  }
  voice->rate = settings.rate;
  voice->pitch = settings.pitch;
  voice->volume = settings.volume;
  return SpeechStatus::Done();
}

SpeechStatus Synthesize(const EngineVoice& voice, std::string_view text,
                        const std::atomic<bool>& stop,
                        std::vector<int16_t>* samples) {
  Engine& engine = TheEngine();
  std::lock_guard lock(engine.mutex);
  if (!engine.started) {
    return SpeechStatus::Failed("the speech engine has not started");
  }
  // Another character's voice may still be selected, so the voice and all three parameters are set
  // each time. The first failure skips the rest and is the one reported; the final 0 makes a value
  // absolute, not relative.
  espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voice.name.c_str());
  if (status == ENS_OK) {
    status = espeak_ng_SetParameter(espeakRATE, voice.rate, 0);
  }
  if (status == ENS_OK) {
    status = espeak_ng_SetParameter(espeakPITCH, voice.pitch, 0);
  }
  if (status == ENS_OK) {
    status = espeak_ng_SetParameter(espeakVOLUME, voice.volume, 0);
  }
  if (status != ENS_OK) {
    return SpeechStatus::Failed("cannot select the voice " + voice.name + ": " +
                                StatusText(status));
  }
  // A string_view need not end in a zero byte; the copy does, and the size passed counts it.
  const std::string utterance(text);
  Collector collector{&stop, samples};
  status = espeak_ng_Synthesize(utterance.c_str(), utterance.size() + 1, 0,
                                POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                                &collector);
  // A stop asked for by the callback counts as success, with the samples cut short.
  if (status != ENS_OK && status != ENS_SPEECH_STOPPED) {
    return SpeechStatus::Failed("speech synthesis failed: " +
                                StatusText(status));
  }
  return SpeechStatus::Done();
}

}  // namespace vantrel::voice
