#include <algorithm>
#include <string>

#include "props/blanks.h"
#include "props/node.h"

namespace kx::XMLParse {
namespace {

constexpr int kMaxIndent = 64;

enum class MarkupKind {
    Block,   // stands on lines of its own
    Break,   // starts a line, which its neighbour continues
    Inline,  // continues the line
};

bool HasElements(const std::vector<XMLNodePtr>& _children) {
    return std::ranges::any_of(_children, [](const XMLNodePtr& _child) { return !_child->IsText(); });
}

MarkupKind GetMarkupKind(const XMLNodeImpl& _node) {
    constexpr std::wstring_view kInlineNames[] = {L"tab", L"i", L"b", L"u", L"p", L"font", L"span"};
    if (_node.AttributesCount() == 0 && !HasElements(_node.GetChildren())) return MarkupKind::Inline;
    if (_node.HasName(L"br")) return MarkupKind::Break;
    const bool isInline = std::ranges::any_of(kInlineNames, [&](auto _name) { return _node.HasName(_name); });
    return isInline ? MarkupKind::Inline : MarkupKind::Block;
}

// Works on copies of the child lists, so a large tree is written without keeping the frame threads waiting.
class XMLWriter {
public:
    explicit XMLWriter(Layout _layout) : m_layout(_layout) {}

    std::wstring Write(XMLNodeImpl& _node, int _depth) && {
        if (!_node.IsText()) WriteElement(_node, std::clamp(_depth, 0, kMaxIndent));
        return std::move(m_text);
    }

private:
    void WriteElement(XMLNodeImpl& _node, int _depth) {
        const std::wstring name = _node.GetName();
        const std::vector<XMLNodePtr> children = _node.GetChildren();
        Indent(_depth);
        m_text.append(L"<").append(name);
        for (const NamedText& attribute : _node.GetAttributes()) {
            m_text.append(L" ").append(attribute.name).append(L"=");
            WriteValue(attribute.text);
        }
        if (children.empty()) {
            m_text += L"/>";
            return;
        }
        m_text += L'>';
        if (HasElements(children)) {
            WriteChildren(children, KindOf(_node) == MarkupKind::Block, _depth);
        } else {
            WriteEscaped(children.front()->GetValue());
        }
        m_text.append(L"</").append(name).append(L">");
    }

    void WriteChildren(const std::vector<XMLNodePtr>& _children, bool _inBlock, int _depth) {
        bool afterBlock = _inBlock;
        for (const XMLNodePtr& child : _children) {
            const MarkupKind kind = KindOf(*child);
            const bool newLine = afterBlock || kind != MarkupKind::Inline;
            if (newLine) m_text += L"\r\n";
            if (child->IsText()) {
                Indent(_inBlock ? _depth + 1 : 0);
                WriteEscaped(child->GetValue());
            } else {
                WriteElement(*child, newLine ? _depth + 1 : _depth);
            }
            afterBlock = kind == MarkupKind::Block;
        }
        if (_inBlock) {
            m_text += L"\r\n";
            Indent(_depth);
        }
    }

    // Control characters, and those that the reader takes for layout and cuts from the ends of a text, go by number.
    // So does the first character of a text of blanks alone, which the reader would drop.
    void WriteEscaped(std::wstring_view _text) {
        const bool onlyBlanks = SkipBlanks(_text).empty();
        for (size_t at = 0; at < _text.size(); ++at) {
            const wchar_t character = _text[at];
            switch (character) {
            case L'<': m_text += L"&lt;"; break;
            case L'>': m_text += L"&gt;"; break;
            case L'&': m_text += L"&amp;"; break;
            default:
                if (character < L' ' || IsLayout(character) || (onlyBlanks && at == 0)) {
                    WriteReference(character);
                } else {
                    m_text += character;
                }
            }
        }
    }

    // The reader takes a value as it stands, but for references by number, which stand for control characters, for
    // the quote around the value and for an '&' that would start a reference.
    void WriteValue(std::wstring_view _value) {
        const wchar_t quote = _value.find(L'\'') == std::wstring_view::npos ? L'\'' : L'"';
        m_text += quote;
        for (size_t at = 0; at < _value.size(); ++at) {
            const wchar_t character = _value[at];
            if (character < L' ' || character == quote ||
                (character == L'&' && _value.substr(at + 1).starts_with(L'#'))) {
                WriteReference(character);
            } else {
                m_text += character;
            }
        }
        m_text += quote;
    }

    void WriteReference(wchar_t _character) {
        m_text.append(L"&#").append(std::to_wstring(static_cast<unsigned>(_character))).append(L";");
    }

    void Indent(int _depth) { m_text.append(static_cast<size_t>(std::min(_depth, kMaxIndent)), L'\t'); }

    [[nodiscard]] MarkupKind KindOf(const XMLNodeImpl& _node) const {
        return m_layout == Layout::Markup ? GetMarkupKind(_node) : MarkupKind::Block;
    }

    Layout m_layout;
    std::wstring m_text;
};

}  // namespace

std::wstring XMLNodeImpl::GetXML(Layout _layout) {
    return XMLWriter(_layout).Write(*this, 0);
}

HRESULT XMLNodeImpl::SaveXML(IStream* _stream, int _depth, bool _terminate, Layout _layout) {
    if (m_isText) return S_OK;
    if (!_stream) return E_INVALIDARG;
    const std::wstring text = XMLWriter(_layout).Write(*this, _depth);
    const size_t bytes = (text.size() + (_terminate ? 1 : 0)) * sizeof(wchar_t);
    ULONG written = 0;
    const HRESULT result = _stream->Write(text.c_str(), static_cast<ULONG>(bytes), &written);
    if (FAILED(result)) return result;
    return written == bytes ? S_OK : STG_E_MEDIUMFULL;
}

}  // namespace kx::XMLParse
