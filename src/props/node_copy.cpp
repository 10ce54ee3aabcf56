#include "props/node.h"

namespace kx::XMLParse {

// The copy is made aside first, so the target may lie anywhere, even inside this node's own subtree.
int XMLNodeImpl::CopyInto(XMLNodeImpl& _target, bool _copyName) {
    if (m_isText || &_target == this) return -1;
    const XMLNodePtr draft = CreateNode();
    const int made = CopyToDraft(*draft, _target.LevelsLeft());
    if (made >= 0) {
        _target.TakeContentOf(*draft);
        if (_copyName) _target.SetName(GetName());
    }
    return made;
}

int XMLNodeImpl::CopyToDraft(XMLNodeImpl& _draft, size_t _levelsLeft) {
    for (const NamedText& attribute : GetAttributes()) _draft.SetAttribute(attribute.name, attribute.text);
    int made = 0;
    for (const XMLNodePtr& child : GetChildren()) {
        if (child->IsText()) {
            _draft.AppendText(child->GetValue());
            continue;
        }
        const XMLNodePtr copy = CreateNode(child->GetName());
        const int below = _levelsLeft > 0 ? child->CopyToDraft(*copy, _levelsLeft - 1) : -1;
        if (below < 0) return -1;
        _draft.AppendChild(copy);
        made += 1 + below;
    }
    return made;
}

// Nobody else can reach a draft, so its own locks are not needed. It is left with this node's former content.
void XMLNodeImpl::TakeContentOf(XMLNodeImpl& _draft) {
    SwapChildren(_draft.m_children);
    const std::lock_guard lock(m_lock);
    std::swap(m_attributes, _draft.m_attributes);
}

}  // namespace kx::XMLParse
