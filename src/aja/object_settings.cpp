#include "aja/object_settings.h"

#include "aja/ip_document.h"
#include "props/saved_settings.h"
#include "runtime/factory.h"

namespace kx {

void LoadSettings(XMLParse::XMLNodeImpl& _root, const wchar_t* _registryKey) {
    LoadFromRegistry(_root, _registryKey);
    const CComBSTR ipConfig = KXFactory_IPConfigGet();
    if (!ipConfig.IsEmpty()) _root.SetAttribute(kIpConfigProperty, ipConfig.View());
}

void PublishOptions(XMLParse::XMLNodeImpl& _root, std::wstring_view _setting, std::span<const Option> _options,
                    std::wstring_view _boardAttribute) {
    std::vector<std::wstring> values;
    std::vector<std::wstring> texts;
    for (const Option& option : _options) {
        values.push_back(option.value);
        texts.push_back(option.text);
    }
    std::vector<XMLParse::XMLNodePtr> nodes;
    _root.SetAttributeOptions(_setting, values, texts, &nodes);
    if (_boardAttribute.empty()) return;
    for (size_t index = 0; index < nodes.size(); ++index)
        nodes[index]->SetAttribute(_boardAttribute, _options[index].boardValue);
}

}  // namespace kx
