#include "ntv2sim/model.h"

#include <algorithm>
#include <mutex>

#include "values/model_table.h"

namespace ntv2sim {
namespace {

// The real models, with the overrides in front of them.
class Catalogue {
public:
    Catalogue() {
        for (Model& model : RealModels()) m_models.push_back(std::make_shared<const Model>(std::move(model)));
    }

    std::shared_ptr<const Model> Find(NTV2DeviceID _id) const {
        const std::scoped_lock lock(m_mutex);
        const auto model = std::ranges::find(m_models, _id, &Model::id);
        return model != m_models.end() ? *model : m_unknown;
    }

    void Add(std::shared_ptr<const Model> _model) {
        const std::scoped_lock lock(m_mutex);
        m_models.insert(m_models.begin(), std::move(_model));
    }

    void Remove(const std::shared_ptr<const Model>& _model) {
        const std::scoped_lock lock(m_mutex);
        std::erase(m_models, _model);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const Model>> m_models;
    std::shared_ptr<const Model> m_unknown = std::make_shared<const Model>();
};

Catalogue& TheCatalogue() {
    static Catalogue catalogue;
    return catalogue;
}

}  // namespace

std::shared_ptr<const Model> ModelOf(NTV2DeviceID _id) {
    return TheCatalogue().Find(_id);
}

ModelOverride::ModelOverride(Model _model) : m_model(std::make_shared<const Model>(std::move(_model))) {
    TheCatalogue().Add(m_model);
}

ModelOverride::~ModelOverride() {
    TheCatalogue().Remove(m_model);
}

}  // namespace ntv2sim
