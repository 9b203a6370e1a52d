#include "door/echomail/echo_config.h"

#include <string_view>

#include "door/config/config_values.h"
#include "door/config/keyword_file.h"
#include "door/echomail/echo_post.h"

namespace {

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    }
  }
  return text;
}

void Apply(EchoConfig& config, const char* word, const char* value) {
  const std::string keyword = UpperCase(word);
  if (keyword == "ECHOMAIL") {
    config.enabled = ReadFlag(value);
  } else if (keyword == "ECHOAREA") {
    config.area = value;
  } else if (keyword == "ECHOAREATYPE") {
    config.kindName = UpperCase(value);
  } else if (keyword == "ECHOADDRESS") {
    config.address = value;
  } else if (keyword == "ECHOORIGIN") {
    config.origin = value;
  } else if (keyword == "ECHOSOURCE") {
    config.source = std::string(value).substr(0, 40);
  } else if (keyword == "ECHOPOST") {
    config.post = ReadFlag(value);
  } else if (keyword == "ECHOREAD") {
    config.read = ReadFlag(value);
  }
}

void Check(EchoConfig& config) {
  config.normalAddress = NormalEchoAddress(config.address);
  if (config.kindName == "MSG") {
    config.kind = EchoAreaKind::StoredMessages;
  } else if (config.kindName == "JAM") {
    config.kind = EchoAreaKind::Jam;
  }
  if (!config.enabled) {
    return;
  }
  if (config.kindName != "MSG" && config.kindName != "JAM") {
    config.problem = "Error: Echomail.Cfg: ECHOAREATYPE is neither MSG nor JAM";
  } else if (config.area.empty()) {
    config.problem = "Error: Echomail.Cfg: no ECHOAREA";
  } else if (config.normalAddress.empty()) {
    config.problem = "Error: Echomail.Cfg: ECHOADDRESS is no address (zone:net/node)";
  }
}

}  // namespace

EchoConfig ParseEchoConfig(const std::string& text) {
  EchoConfig config;
  ParseKeywordText(text, [&](const char* word, const char* value) { Apply(config, word, value); });
  Check(config);
  return config;
}

EchoConfig ReadEchoConfig(const std::string& fileName) {
  EchoConfig config;
  ReadKeywordFile(fileName,
                  [&](const char* word, const char* value) { Apply(config, word, value); });
  Check(config);
  return config;
}
