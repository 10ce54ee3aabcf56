#include <algorithm>

#include "base/text.h"
#include "props/attribute_list.h"
#include "props/blanks.h"
#include "props/node.h"
#include "props/xml_names.h"
#include "props/xml_scanner.h"

namespace kx::XMLParse {
namespace {

Tag FindFirstElement(std::wstring_view& _text) {
    Tag tag = FindTag(_text);
    while (tag.kind == TagKind::Comment || tag.kind == TagKind::Closing) tag = FindTag(_text);
    return tag;
}

bool IsLowerCase(std::wstring_view _name) {
    return std::ranges::all_of(_name, [](wchar_t _character) { return ToLower(_character) == _character; });
}

std::wstring NodeNameOf(const Tag& _tag) {
    return _tag.kind == TagKind::Section ? std::wstring(_tag.name) : ToLower(_tag.name);
}

// The names that a set would take, and the markup of a text. A tree read from any text can then be written, and what
// is written reads back as the same tree.
bool IsReadableElementName(std::wstring_view _name) {
    return IsMarkupName(_name) || IsWritableElementName(_name);
}

// Unlike the name=value lists of hosts, a tag's values may hold references by number.
void SetTagAttributes(XMLNodeImpl& _node, std::wstring_view _attributes) {
    for (const auto& [name, value] : ParseAttributeList(_attributes)) {
        if (value.find(L'&') == std::wstring_view::npos) {
            _node.SetAttribute(name, value);
        } else {
            _node.SetAttribute(name, DecodeValue(value));
        }
    }
}

// Line breaks and indentation around a run are layout; its spaces are text.
void AppendRun(XMLNodeImpl& _node, std::wstring_view _run) {
    const std::wstring_view text = SkipBlanksBack(SkipBlanks(_run, IsLayout), IsLayout);
    if (!text.empty()) _node.AppendText(DecodeText(text));
}

}  // namespace

// The text is read into a draft, so that a refused text leaves no trace and nobody sees half a tree.
HRESULT XMLNodeImpl::LoadXML(std::wstring_view _text, LoadMode _mode) {
    _text = _text.substr(0, _text.find(L'\0'));
    const XMLNodePtr draft = CreateNode();
    const Tag first = _mode == LoadMode::ContentsOnly ? Tag{TagKind::Opening, {}, {}, {}} : FindFirstElement(_text);
    const bool isElement = first.kind == TagKind::Opening || first.kind == TagKind::Empty;
    if (first.kind == TagKind::End || first.kind == TagKind::Nameless ||
        (isElement && _mode != LoadMode::ContentsOnly && !IsReadableElementName(first.name))) {
        TakeContentOf(*draft);
        return E_INVALIDARG;
    }

    if (first.kind == TagKind::Section) {
        draft->AppendText(DecodeText(first.content));
    } else {
        SetTagAttributes(*draft, first.content);
    }
    if (first.kind == TagKind::Opening && !draft->ReadContent(_text, first.name, LevelsLeft())) return E_INVALIDARG;

    TakeContentOf(*draft);
    if (_mode == LoadMode::Element || (_mode == LoadMode::ElementKeepName && !HasName())) SetName(NodeNameOf(first));
    return S_OK;
}

// Reads up to the node's closing tag or the end of the text. False when the text nests deeper than the levels left.
bool XMLNodeImpl::ReadContent(std::wstring_view _text, std::wstring_view _closingName, size_t _levelsLeft) {
    struct OpenElement {
        XMLNodePtr node;
        std::wstring_view name;
    };
    std::vector<OpenElement> open{{XMLNodePtr(this), _closingName}};

    while (!open.empty() && !_text.empty()) {
        XMLNodeImpl& node = *open.back().node;
        const Tag tag = FindTag(_text);
        if (tag.kind != TagKind::Nameless) AppendRun(node, tag.textBefore);
        if (tag.kind == TagKind::Section) {
            node.AppendText(DecodeText(tag.content));
        } else if (tag.kind == TagKind::Closing && EqualsNoCase(tag.name, open.back().name)) {
            open.pop_back();
        } else if ((tag.kind == TagKind::Opening || tag.kind == TagKind::Empty) && !IsReadableElementName(tag.name)) {
            node.AppendText(tag.markup);
        } else if (tag.kind == TagKind::Opening || tag.kind == TagKind::Empty) {
            if (open.size() > _levelsLeft) return false;
            const XMLNodePtr child = IsLowerCase(tag.name) ? CreateNode(tag.name) : CreateNode(NodeNameOf(tag));
            if (!tag.content.empty()) SetTagAttributes(*child, tag.content);
            node.AppendChild(child);
            if (tag.kind == TagKind::Opening) open.push_back({child, tag.name});
        }
    }
    return true;
}

HRESULT XMLNodeImpl::PutValue(std::wstring_view _value) {
    if (_value.empty()) {
        Clear();
        return S_OK;
    }
    if (FindUnquoted(_value, L'=') == std::wstring_view::npos) {
        SetText(_value);
        return S_OK;
    }
    if (FindUnquoted(_value, L'<') != std::wstring_view::npos) return LoadXML(_value);
    const HRESULT result = SetAttributesFromText(_value, Merge::ReplaceExisting, Names::Paths);
    return result == S_FALSE ? E_FAIL : result;
}

}  // namespace kx::XMLParse
