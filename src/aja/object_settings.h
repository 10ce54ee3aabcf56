// The settings that both COM classes have, and how an object comes by its own when it is made.
#pragma once

#include "props/node.h"

namespace kx {

inline constexpr std::wstring_view kMultiFormatProperty = L"multiformat";

// Lays the saved settings, and then the runtime's "aja.ip_config", over the defaults in `_root`.
void LoadSettings(XMLParse::XMLNodeImpl& _root, const wchar_t* _registryKey);

// One value that a setting may have, its text for people, and what it stands for on the board.
struct Option {
    std::wstring value;
    std::wstring text;
    int boardValue = 0;
};

// Replaces the options of a setting. With `_boardAttribute`, each option shows its board value under that name.
void PublishOptions(XMLParse::XMLNodeImpl& _root, std::wstring_view _setting, std::span<const Option> _options,
                    std::wstring_view _boardAttribute = {});

}  // namespace kx
