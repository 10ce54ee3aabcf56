#include <algorithm>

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
        m_text.append(L"<").append(name).append(_node.GetAttributesText());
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

    void WriteEscaped(std::wstring_view _text) {
        for (const wchar_t character : _text) {
            switch (character) {
            case L'<': m_text += L"&lt;"; break;
            case L'>': m_text += L"&gt;"; break;
            case L'&': m_text += L"&amp;"; break;
            default: m_text += character;
            }
        }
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
