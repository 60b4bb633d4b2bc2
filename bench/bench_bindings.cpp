// What a bound control costs per change announcement of the selection it shows.

#include "platform/CCMainWCHolder.h"
#include "platform/KeyValueApplication.h"
#include "platform/SelectionKeyPaths.h"
#include "widgets/CCNumberFormatter.h"
#include "widgets/GUIBinder.h"
#include "widgets/IArrayController.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>

#include <memory>
#include <vector>

namespace {

class Wrapper : public KeyValueObject
{
public:
    double x = 10.0;
    bool shadow = false;
    QVariant valueForKey(const QString &key) const override
    {
        if (key == QLatin1String("originX"))
            return x;
        if (key == QLatin1String("hasShadow"))
            return shadow;
        return {};
    }
    void setValueForKey(const QVariant &value, const QString &key) override
    {
        if (key == QLatin1String("originX"))
            x = value.toDouble();
        else if (key == QLatin1String("hasShadow"))
            shadow = value.toBool();
        didChangeValueForKey(key);
    }
};

class Window : public KeyValueObject
{
public:
    IArrayController selected;
    QVariant valueForKey(const QString &key) const override
    {
        if (key == QLatin1String("selectedComponents2Controller") || key == QLatin1String("selectedComponentsController"))
            return kv::fromObject(const_cast<IArrayController *>(&selected));
        return {};
    }
};

// A front window with `count` selected objects and an inspector row bound to "originX":
// a measurement field, a stepper and a slider; plus a check box bound to "hasShadow".
struct Panel
{
    explicit Panel(int count)
    {
        app.setDelegate(&holder);
        holder.setFrontWindowController(&window);
        QList<KeyValueObject *> list;
        for (int i = 0; i < count; ++i) {
            objects.push_back(std::make_unique<Wrapper>());
            list.append(objects.back().get());
        }
        window.selected.setContentAndSelection(list);
        window.selected.setSuperComps(list);
        GUIBinder::bindTo(&app, selComp2Key(".originX"), nullptr, QString(), &slider, 0, 1000, 0,
                          makeOpt(kPlaceholderNone, OneOrLastTransformer::shared()), &field,
                          CCMeasurementUnitsFormatter::withUnits(0), -INFINITY, INFINITY,
                          makeOpt(kPlaceholderEmptyString, OneOrNoneTransformer::shared()), &stepper, 1.0, false,
                          makeOpt(kPlaceholderNone, OneOrLastTransformer::shared()));
        GUIBinder::bindTo(&app, selCompKey(".hasShadow"), nullptr, QString(), &check,
                          makeOpt(kPlaceholderNone, OneOrNoneTransformer::shared()));
    }

    KeyValueApplication app;
    CCMainWCHolder holder;
    Window window;
    std::vector<std::unique_ptr<Wrapper>> objects;
    QSlider slider;
    QLineEdit field;
    QDoubleSpinBox stepper;
    QCheckBox check;
};

} // namespace

// One selected object changes (dragged on the canvas): the four bound controls follow.
// The figure is per announcement, for the whole panel. Every other announcement makes the
// selection agree again, the worst case of the merge (every object compared).
static void BM_BindingOneAnnouncement(benchmark::State &state)
{
    Panel panel(int(state.range(0)));
    Wrapper *moved = panel.objects.back().get();
    bool apart = false;
    for (auto _ : state) {
        apart = !apart;
        moved->setValueForKey(apart ? 11.0 : 10.0, QStringLiteral("originX"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BindingOneAnnouncement)->Arg(2)->Arg(100)->Arg(1000);

// The user types a value for the whole selection: every object announces its change, the
// bound controls refresh once at the end. The figure is per announcement.
static void BM_BindingWriteToSelection(benchmark::State &state)
{
    Panel panel(int(state.range(0)));
    double x = 0;
    for (auto _ : state) {
        x += 1.0;
        panel.app.setValueForKeyPath(x, selComp2Key(".originX"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BindingWriteToSelection)->Arg(2)->Arg(1000);

// A new selection of `count` objects reaches the panel (observers re-targeted, values merged).
static void BM_BindingSelectionChange(benchmark::State &state)
{
    Panel panel(int(state.range(0)));
    QList<KeyValueObject *> all;
    for (auto &o : panel.objects)
        all.append(o.get());
    const QList<KeyValueObject *> one{all.first()};
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        panel.window.selected.setContentAndSelection(flip ? one : all);
    }
}
BENCHMARK(BM_BindingSelectionChange)->Arg(1000);
