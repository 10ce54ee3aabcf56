// What the frame threads pay for a setting, and how the XML reader's time grows with the text.
#include "props/node.h"
#include "support/figure.h"

namespace kx::bench {
namespace {

using XMLParse::XMLNodePtr;

// About as many attributes as a statistics node has.
XMLNodePtr FilledNode() {
    XMLNodePtr node = XMLParse::CreateNode(L"m-props");
    for (int i = 0; i < 50; ++i) node->SetAttribute(L"setting." + std::to_wstring(i), i);
    node->SetAttribute(L"output.buffer_min", 3);
    return node;
}

double GetInt() {
    const XMLNodePtr node = FilledNode();
    return MedianNanoseconds([&] {
        const int value = node->GetAttribute<int>(L"output.buffer_min");
        Keep(&value);
    });
}

double SetDouble() {
    const XMLNodePtr node = FilledNode();
    double value = 0.0;
    return MedianNanoseconds([&] { node->SetAttributeByPath(L"audio.lufs_output_M", value += 0.5); });
}

std::wstring Siblings(int _count) {
    std::wstring xml = L"<list>";
    for (int i = 0; i < _count; ++i) xml += L"<item n='" + std::to_wstring(i) + L"'>text</item>";
    return xml;
}

// The trees are destroyed after the clock has stopped.
double MicrosecondsPerRead(const std::wstring& _xml, int _reads) {
    std::vector<XMLNodePtr> trees;
    return MedianMicroseconds([&] { trees.emplace_back(XMLParse::CreateNode())->LoadXML(_xml); }, _reads, 1);
}

// Ten short reads take turns with one long one, so that both meet the same load and fill as much memory.
double XmlReadGrowth() {
    const std::wstring few = Siblings(4'000);
    const std::wstring many = Siblings(40'000);
    std::vector<double> ratios(15);
    for (double& ratio : ratios) ratio = MicrosecondsPerRead(many, 1) / MicrosecondsPerRead(few, 10);
    return Median(ratios);
}

const Figure kGetInt("props.get-int", "ns", GetInt);
const Figure kSetDouble("props.set-double", "ns", SetDouble);
const Figure kXmlReadGrowth("props.xml-read-growth", "x", XmlReadGrowth);

}  // namespace
}  // namespace kx::bench
