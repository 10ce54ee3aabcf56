/*
 * Describes a node's attributes by means of a schema, a child node whose own children are entries
 * named after the attributes. GetAttributeInfo finds the entry for a path, first in the schema of
 * the node that holds the attribute and then in its parent's; the lookups of texts and options and
 * the setting of options start from that entry. The entry travels with the schema it came from,
 * because a "select_from" path is followed from there. Callers must test the entry and not the
 * schema, since a miss in the parent's schema still returns that schema.
 */
#include <algorithm>

#include "props/node.h"

namespace kx::XMLParse {
namespace {

// By InfoItem.
constexpr std::wstring_view kItemNames[] = {L"help", L"type", L"default", L"values", L"min", L"max", L"dynamic"};

// A missing node counts as inheriting, so a node without a schema of its own still gets its
// parent's.
bool Inherits(const XMLNodePtr& _node) {
    return !_node || _node->GetAttribute<bool>(L"inherit", true);
}

// The node whose options serve in place of the entry's; empty when "select_from" leads nowhere.
std::optional<XMLNodePtr> SelectedSource(const SchemaEntry& _info) {
    const auto path = _info.entry->FindAttribute<std::wstring>(L"select_from");
    // No value means that there is no "select_from"; a value holding null means that its path
    // found no node. DeriveValues goes on after the first and gives up on the second.
    return path ? std::optional(_info.schema->GetNode(*path)) : std::nullopt;
}

// The allowed values of an entry that has no "values" of its own.
std::optional<std::wstring> DeriveValues(XMLNodeImpl& _asked, const SchemaEntry& _info) {
    const std::vector<XMLNodePtr> options = _info.entry->GetElements();
    // The entry's own options win; "select_from" is followed only when there are none.
    if (const auto source = options.empty() ? SelectedSource(_info) : std::nullopt) {
        if (!*source) return std::nullopt;
        if (auto values = (*source)->FindAttribute<std::wstring>(L"values")) {
            return values;
        }
    }
    // An NDI source lists its inputs in an attribute.
    if (std::wstring inputs = _asked.GetAttribute<std::wstring>(L"line-in-split");
        !inputs.empty() && !_asked.GetAttribute<std::wstring>(L"ndi_version").empty()) {
        return inputs;
    }
    std::wstring values;
    // A bar follows each name, the last one too: options a and b give "a|b|".
    for (const XMLNodePtr& option : options) values.append(option->GetName()).append(L"|");
    return options.empty() ? std::nullopt : std::optional(values);
}

std::wstring JoinValues(std::span<const std::wstring> _values) {
    std::wstring joined;
    // The bar goes in front of a value once something has been written, so a and b give "a|b",
    // without a bar at the end.
    for (const std::wstring& value : _values) joined.append(joined.empty() ? L"" : L"|").append(value);
    return joined;
}

}  // namespace

bool XMLNodeImpl::HasAttributesInfo() {
    return GetChildrenCount(kSchemaName) > 0;
}

Schemas XMLNodeImpl::GetAttributesInfo() {
    const XMLNodePtr own = GetNode(kSchemaName);
    const XMLNodePtr parent = GetParent();
    // The own schema's "inherit" decides whether the parent's is added. Only the direct parent is
    // asked, not the nodes above it.
    return {own, parent && Inherits(own) ? parent->GetNode(kSchemaName) : XMLNodePtr()};
}

// Own entries come first, then inherited ones, then attributes that no schema describes; a
// repeated name keeps its first place. Without any schema there is no list, even if the node has
// attributes.
std::optional<std::vector<std::wstring>> XMLNodeImpl::GetAttributesInfoNames() {
    const Schemas schemas = GetAttributesInfo();
    if (!schemas.own && !schemas.inherited) return std::nullopt;
    std::vector<std::wstring> names;
    CStrHashMap<bool> seen;
    const auto enter = [&](const std::wstring& _name) {
        if (seen.Add(_name, true)) names.push_back(_name);
    };
    for (const XMLNodePtr& schema : {schemas.own, schemas.inherited}) {
        for (const XMLNodePtr& entry : schema ? schema->GetChildren() : std::vector<XMLNodePtr>()) {
            enter(entry->GetName());
        }
    }
    for (const NamedText& attribute : GetAttributes()) enter(attribute.name);
    return names;
}

SchemaEntry XMLNodeImpl::GetAttributeInfo(std::wstring_view _path, Create _create) {
    const AttributePlace place = GetAttributePlace(_path);
    // Creating needs two levels below the node, one for the schema and one for the entry. The
    // check comes first, so that no schema is left behind without room for its entry.
    if (!place.node || (_create == Create::Yes && place.node->LevelsLeft() < 2)) return {};
    const XMLNodePtr own = place.node->GetNode(kSchemaName, _create);
    if (const XMLNodePtr entry = own ? own->Step(place.item, _create) : XMLNodePtr()) {
        return {entry, own};
    }
    // Unlike the listing, this lookup also heeds an "inherit" on the parent node itself.
    const XMLNodePtr inherited = place.node->GetAttributesInfo().inherited;
    if (!inherited || !Inherits(place.node->GetParent())) return {};
    return {inherited->Step(place.item, Create::No), inherited};
}

std::optional<std::wstring> XMLNodeImpl::GetAttributeInfoText(std::wstring_view _path, InfoItem _item) {
    const SchemaEntry info = GetAttributeInfo(_path);
    if (!info.entry) return std::nullopt;
    // For help, the entry's text goes before its "help" attribute.
    if (std::wstring description = info.entry->GetText(); _item == InfoItem::Help && !description.empty()) {
        return description;
    }
    // The enumerator is the index, so a new InfoItem needs its name at the same position in
    // kItemNames.
    const auto text = info.entry->FindAttribute<std::wstring>(kItemNames[static_cast<size_t>(_item)]);
    return !text && _item == InfoItem::Values ? DeriveValues(*this, info) : text;
}

XMLNodePtr XMLNodeImpl::GetAttributeOption(std::wstring_view _path, std::wstring_view _value) {
    const SchemaEntry info = _path.empty() ? SchemaEntry() : GetAttributeInfo(_path);
    if (!info.entry) return {};
    // An empty value asks for the option that the attribute is set to now.
    const std::wstring value = _value.empty() ? GetAttribute<std::wstring>(_path) : std::wstring(_value);
    if (XMLNodePtr option = info.entry->GetNode(value)) {
        return option;
    }
    // Here a missing "select_from" and one that leads nowhere come to the same: no option.
    const XMLNodePtr source = SelectedSource(info).value_or(XMLNodePtr());
    return source ? source->GetNode(value) : XMLNodePtr();
}

XMLNodePtr XMLNodeImpl::SetAttributeOptions(std::wstring_view _path, std::span<const std::wstring> _values,
                                            std::span<const std::wstring> _displayTexts,
                                            std::vector<XMLNodePtr>* _options) {
    const bool asNodes = !_displayTexts.empty() || _options;
    // The schema and the entry take the place of the path's last part and one level more.
    const auto fits = [&](const std::wstring& _value) {
        // With a path of one part and a value of one part this is 1 + 1 + 1 = 3 levels: schema,
        // entry and option.
        return CountPathItems(_path) + 1 + CountPathItems(_value) <= LevelsLeft();
    };
    // All values are measured before anything is created, so one that nests too deep leaves the
    // tree as it was.
    if (_path.empty() || (asNodes && !std::ranges::all_of(_values, fits))) return {};
    XMLNodePtr entry = GetAttributeInfo(_path, Create::Yes).entry;
    if (!entry) return {};
    if (asNodes) {
        entry->RemoveAllChildren();
        // A "values" attribute left here would hide the new nodes from GetAttributeInfoText, which
        // derives the list only when that attribute is missing.
        entry->RemoveAttribute(L"values");
        for (size_t i = 0; i < _values.size(); ++i) {
            const XMLNodePtr option = entry->AddNode(_values[i], i < _displayTexts.size() ? _displayTexts[i] : L"");
            if (_options) _options->push_back(option);
        }
    } else {
        entry->SetAttribute(L"values", JoinValues(_values));
    }
    entry->SetAttribute(L"type", L"option_fixed");
    return entry;
}

}  // namespace kx::XMLParse
