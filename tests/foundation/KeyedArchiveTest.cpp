#include "foundation/FileManager.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

using fnd::ArchiveItem;
using fnd::KeyedArchiver;
using fnd::KeyedUnarchiver;
using fnd::Value;

namespace {

// Shaped like the system's own archived classes: a preset (a stack of value
// entries, a name, an optional preview name) and a manager whose history
// mixes plain entries and whole presets under numeric keys.
class TestPreset : public fnd::Archivable {
public:
    static constexpr const char* kArchiveClassName = "CustomPreset";
    Value stack;
    std::string name;
    std::optional<std::string> previewImageName;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeValue(stack, "_ppStackArray");
        coder.encodeString(name, "_name");
        if (previewImageName)
            coder.encodeString(*previewImageName, "_previewImageName");
    }
    static std::shared_ptr<TestPreset> initWithCoder(KeyedUnarchiver& coder)
    {
        auto preset = std::make_shared<TestPreset>();
        auto name = coder.decodeStringForKey("_name");
        if (!name)
            return nullptr;  // a preset without a name is not one
        preset->name = *name;
        preset->stack = coder.decodeValueForKey("_ppStackArray");
        preset->previewImageName = coder.decodeStringForKey("_previewImageName");
        return preset;
    }
};

class TestManager : public fnd::Archivable {
public:
    static constexpr const char* kArchiveClassName = "CustomPresetsManager";
    std::map<std::string, ArchiveItem, std::less<>> history;
    uint32_t maxIndexKey = 0;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeItemDictionary(history, "_currentPPDictionary");
        coder.encodeInt(maxIndexKey, "_maxIndexKeyOfUsedEffect");
    }
    static std::shared_ptr<TestManager> initWithCoder(KeyedUnarchiver& coder)
    {
        auto manager = std::make_shared<TestManager>();
        manager->history = coder.decodeItemDictionaryOfClasses<TestPreset>("_currentPPDictionary");
        manager->maxIndexKey = static_cast<uint32_t>(coder.decodeInt64ForKey("_maxIndexKeyOfUsedEffect"));
        return manager;
    }
};

// Every kind of field, including a nested object and an array of them.
class Everything : public fnd::Archivable {
public:
    static constexpr const char* kArchiveClassName = "Everything";
    int64_t big = 0;
    int small = 0;
    float f = 0;
    double d = 0;
    bool flag = false;
    std::string text;
    fnd::Data bytes;
    Value tree;
    std::shared_ptr<TestPreset> favourite;
    std::shared_ptr<TestPreset> missing;
    std::vector<std::shared_ptr<TestPreset>> presets;
    std::vector<ArchiveItem> mixed;
    std::function<void(KeyedArchiver&)> extra;  // what a newer version would add

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeInt(big, "big");
        coder.encodeInt(small, "small");
        coder.encodeFloat(f, "f");
        coder.encodeDouble(d, "d");
        coder.encodeBool(flag, "flag");
        coder.encodeString(text, "text");
        coder.encodeData(bytes, "bytes");
        coder.encodeValue(tree, "tree");
        coder.encodeObject(favourite, "favourite");
        coder.encodeObject(missing, "missing");
        coder.encodeObjectArray(presets, "presets");
        coder.encodeItemArray(mixed, "mixed");
        if (extra)
            extra(coder);
    }
    static std::shared_ptr<Everything> initWithCoder(KeyedUnarchiver& coder)
    {
        auto e = std::make_shared<Everything>();
        e->big = coder.decodeInt64ForKey("big");
        e->small = coder.decodeIntForKey("small");
        e->f = coder.decodeFloatForKey("f");
        e->d = coder.decodeDoubleForKey("d");
        e->flag = coder.decodeBoolForKey("flag");
        e->text = coder.decodeStringForKey("text").value_or("");
        e->bytes = coder.decodeDataForKey("bytes").value_or(fnd::Data{});
        e->tree = coder.decodeValueForKey("tree");
        e->favourite = coder.decodeObjectOfClass<TestPreset>("favourite");
        e->missing = coder.decodeObjectOfClass<TestPreset>("missing");
        e->presets = coder.decodeObjectArrayOfClass<TestPreset>("presets");
        e->mixed = coder.decodeItemArrayOfClasses<TestPreset, TestManager>("mixed");
        return e;
    }
};

std::shared_ptr<TestPreset> makePreset(std::string name, int effects)
{
    auto preset = std::make_shared<TestPreset>();
    preset->name = std::move(name);
    preset->stack = Value::array({});
    for (int i = 0; i < effects; ++i)
        preset->stack.append(Value::dictionary({{"EffectName", "Effect " + std::to_string(i)},
                                                {"Param1NumberValue", 0.25f * static_cast<float>(i)},
                                                {"CenterEffectXValueKey", 0.5f}}));
    return preset;
}

std::shared_ptr<Everything> makeEverything()
{
    auto e = std::make_shared<Everything>();
    e->big = INT64_MIN;
    e->small = INT_MAX;
    e->f = 0.1f;
    e->d = 1.0 / 3.0;
    e->flag = true;
    e->text = std::string("Grüße \x01 <&> \xFF not UTF-8");
    e->bytes = {0, 1, 2, 255};
    e->tree = Value::dictionary({{"null", Value()},
                                 {"$looksReserved", Value::array({Value(), 1, 2.0, false, "s"})},
                                 {"nested", Value::dictionary({{"$dict", "user data, not a marker"}})},
                                 {"date", fnd::Date::fromTimeIntervalSince1970(1797062400)}});
    e->favourite = makePreset("Favourite", 2);
    e->favourite->previewImageName = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.jpg";
    e->presets = {makePreset("Preset 1", 1), makePreset("Preset 2", 3)};
    auto manager = std::make_shared<TestManager>();
    manager->maxIndexKey = 1;
    e->mixed = {ArchiveItem(Value("plain")), ArchiveItem(makePreset("In a list", 0)), ArchiveItem(manager),
                ArchiveItem(Value())};
    return e;
}

void expectSamePreset(const std::shared_ptr<TestPreset>& a, const std::shared_ptr<TestPreset>& b)
{
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(a->stack, b->stack);
    EXPECT_EQ(a->previewImageName, b->previewImageName);
}

// Rewrites the property-list document of an archive.
fnd::Data editDocument(const fnd::Data& archive, const std::function<void(Value&)>& edit)
{
    auto document = fnd::PropertyList::propertyListWithData(archive);
    EXPECT_TRUE(document);
    edit(*document);
    return *fnd::PropertyList::dataWithPropertyList(*document);
}

}  // namespace

TEST(KeyedArchive, NestedObjectsAndEveryFieldTypeRoundTrip)
{
    auto original = makeEverything();
    auto data = KeyedArchiver::archivedDataWithRootObject(*original);
    ASSERT_TRUE(data) << data.error().localizedDescription();
    auto back = KeyedUnarchiver::unarchiveObjectOfClassWithData<Everything>(*data);
    ASSERT_TRUE(back) << back.error().localizedDescription();
    const Everything& e = **back;
    EXPECT_EQ(e.big, INT64_MIN);
    EXPECT_EQ(e.small, INT_MAX);
    EXPECT_EQ(e.f, 0.1f);
    EXPECT_EQ(e.d, 1.0 / 3.0);
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.text, original->text) << "text that is not UTF-8 is kept byte for byte";
    EXPECT_EQ(e.bytes, original->bytes);
    EXPECT_EQ(e.tree, original->tree) << "nulls and user keys that look like markers survive";
    EXPECT_TRUE(e.tree["null"].isNull());
    EXPECT_TRUE(e.tree.contains("null"));
    expectSamePreset(e.favourite, original->favourite);
    EXPECT_FALSE(e.missing) << "a null object reads back as absent";
    ASSERT_EQ(e.presets.size(), 2u);
    expectSamePreset(e.presets[1], original->presets[1]);
    EXPECT_TRUE(e.presets[1]->stack[2]["Param1NumberValue"].isReal());
    EXPECT_FALSE(e.presets[1]->previewImageName);

    ASSERT_EQ(e.mixed.size(), 4u);
    EXPECT_FALSE(e.mixed[0].isObject());
    EXPECT_EQ(e.mixed[0].value, Value("plain"));
    auto inList = std::dynamic_pointer_cast<TestPreset>(e.mixed[1].object);
    ASSERT_TRUE(inList);
    EXPECT_EQ(inList->name, "In a list");
    auto manager = std::dynamic_pointer_cast<TestManager>(e.mixed[2].object);
    ASSERT_TRUE(manager) << "each object is made by the class named in the archive";
    EXPECT_EQ(manager->maxIndexKey, 1u);
    EXPECT_FALSE(e.mixed[3].isObject());
    EXPECT_TRUE(e.mixed[3].value.isNull());
}

TEST(KeyedArchive, HistoryOfEntriesAndPresetsAndARootArrayRoundTripThroughFiles)
{
    std::string folder = testing_support::makeTempFolder("archive");
    TestManager manager;
    manager.history["1"] = ArchiveItem(Value::dictionary({{"EffectName", "Sepia"}, {"Param1NumberValue", 0.5f}}));
    manager.history["2"] = ArchiveItem(makePreset("Applied", 3));
    manager.history["3"] = ArchiveItem(Value::dictionary({{"EffectName", "Blur"}}));
    manager.maxIndexKey = 2;
    std::string statePath = folder + "/SharedCustomPresetsManagerSavedState";
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(manager, statePath));

    auto restored = KeyedUnarchiver::unarchiveObjectOfClassWithFile<TestManager>(statePath);
    ASSERT_TRUE(restored) << restored.error().localizedDescription();
    EXPECT_EQ((*restored)->maxIndexKey, 2u);
    ASSERT_EQ((*restored)->history.size(), 3u);
    EXPECT_EQ((*restored)->history["1"].value["EffectName"], Value("Sepia"));
    EXPECT_TRUE((*restored)->history["1"].value["Param1NumberValue"].isReal());
    auto applied = std::dynamic_pointer_cast<TestPreset>((*restored)->history["2"].object);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->stack.count(), 3u);

    std::vector<std::shared_ptr<TestPreset>> presets{makePreset("Preset 1", 2), makePreset("Preset 3", 0)};
    std::string presetsPath = folder + "/presets";
    ASSERT_TRUE(KeyedArchiver::archiveRootObjectArray(presets, presetsPath));
    auto list = KeyedUnarchiver::unarchiveObjectArrayOfClassWithFile<TestPreset>(presetsPath);
    ASSERT_TRUE(list) << list.error().localizedDescription();
    ASSERT_EQ(list->size(), 2u);
    expectSamePreset((*list)[0], presets[0]);
    expectSamePreset((*list)[1], presets[1]);

    // An empty list is a list, not a failure.
    ASSERT_TRUE(KeyedArchiver::archiveRootObjectArray(std::vector<std::shared_ptr<TestPreset>>{}, presetsPath));
    auto empty = KeyedUnarchiver::unarchiveObjectArrayOfClassWithFile<TestPreset>(presetsPath);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // A missing file is reported as such, not as damage.
    auto missing = KeyedUnarchiver::unarchiveObjectArrayOfClassWithFile<TestPreset>(folder + "/none");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, fnd::FileManager::kErrorDomain);

    // A value tree a property list cannot carry travels as an archive.
    Value withNull = Value::dictionary({{"a", Value()}, {"b", Value::array({1, Value()})}});
    ASSERT_TRUE(KeyedArchiver::archiveRootValue(withNull, folder + "/value"));
    auto asPlist = fnd::PropertyList::propertyListWithContentsOfFile(folder + "/value");
    ASSERT_TRUE(asPlist);
    EXPECT_TRUE(KeyedUnarchiver::isKeyedArchive(*asPlist));
    EXPECT_FALSE(KeyedUnarchiver::isKeyedArchive(withNull));
    EXPECT_EQ(*KeyedUnarchiver::unarchiveValueWithFile(folder + "/value"), withNull);
}

TEST(KeyedArchive, UnknownKeysAreIgnored)
{
    auto newer = makeEverything();
    // A later version adds plain fields and even an object of a class this
    // version does not know; an older reader skips all of it.
    newer->extra = [](KeyedArchiver& coder) {
        coder.encodeInt(99, "addedLater");
        coder.encodeValue(Value::dictionary({{"x", Value()}}), "addedTree");
        struct Unknown : fnd::Archivable {
            std::string archiveClassName() const override { return "FutureClass"; }
            void encodeWithCoder(KeyedArchiver& c) const override { c.encodeBool(true, "shiny"); }
        } unknown;
        coder.encodeObject(&unknown, "futureObject");
    };
    auto data = KeyedArchiver::archivedDataWithRootObject(*newer);
    ASSERT_TRUE(data);
    auto back = KeyedUnarchiver::unarchiveObjectOfClassWithData<Everything>(*data);
    ASSERT_TRUE(back) << back.error().localizedDescription();
    EXPECT_EQ((*back)->tree, newer->tree);

    // And a field the reader asks for but the writer never stored reads as absent.
    auto older = editDocument(*data, [](Value& document) {
        Value top = document[KeyedArchiver::kTopKey];
        Value root = top[KeyedArchiver::kRootKey];
        root.remove("flag");
        root.remove("favourite");
        root.remove("presets");
        top.set(KeyedArchiver::kRootKey, root);
        document.set(KeyedArchiver::kTopKey, top);
    });
    auto fromOlder = KeyedUnarchiver::unarchiveObjectOfClassWithData<Everything>(older);
    ASSERT_TRUE(fromOlder) << fromOlder.error().localizedDescription();
    EXPECT_FALSE((*fromOlder)->flag);
    EXPECT_FALSE((*fromOlder)->favourite);
    EXPECT_TRUE((*fromOlder)->presets.empty());
}

TEST(KeyedArchive, ADamagedArchiveIsAnErrorNeverAnEmptyResult)
{
    std::vector<std::shared_ptr<TestPreset>> presets{makePreset("Preset 1", 2), makePreset("Preset 2", 1)};
    auto data =
        KeyedArchiver::archivedDataWithRootObjectArray(std::vector<fnd::ArchiveObject>(presets.begin(), presets.end()));
    ASSERT_TRUE(data);
    const fnd::Data& good = *data;
    ASSERT_TRUE(KeyedUnarchiver::unarchiveObjectArrayOfClassWithData<TestPreset>(good));

    // Truncated anywhere (the final line end aside).
    for (size_t length = 0; length + 1 < good.size(); length += 7) {
        fnd::Data cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(length));
        auto result = KeyedUnarchiver::unarchiveObjectArrayOfClassWithData<TestPreset>(cut);
        ASSERT_FALSE(result) << "truncated at " << length;
        EXPECT_EQ(result.error().domain, KeyedArchiver::kErrorDomain);
    }

    auto setRootField = [&](int index, const char* key, Value value) {
        return editDocument(good, [&](Value& document) {
            Value top = document[KeyedArchiver::kTopKey];
            Value root = top[KeyedArchiver::kRootKey];
            Value::Array& items = root.mutableArray();
            items[static_cast<size_t>(index)].set(key, std::move(value));
            top.set(KeyedArchiver::kRootKey, root);
            document.set(KeyedArchiver::kTopKey, top);
        });
    };
    struct Case {
        const char* what;
        fnd::Data archive;
    };
    const Case cases[] = {
        {"newer version", editDocument(good, [](Value& d) { d.set(KeyedArchiver::kVersionKey, 2); })},
        {"no version", editDocument(good, [](Value& d) { d.remove(KeyedArchiver::kVersionKey); })},
        {"version as text", editDocument(good, [](Value& d) { d.set(KeyedArchiver::kVersionKey, "1"); })},
        {"other archiver", editDocument(good, [](Value& d) { d.set(KeyedArchiver::kArchiverKey, "NSKeyedArchiver"); })},
        {"no top", editDocument(good, [](Value& d) { d.remove(KeyedArchiver::kTopKey); })},
        {"no root", editDocument(good, [](Value& d) { d.set(KeyedArchiver::kTopKey, Value::dictionary({})); })},
        {"wrong class name", setRootField(1, KeyedArchiver::kClassKey, "CustomPresetsManager")},
        {"no class name",
         editDocument(good,
                      [](Value& d) {
                          Value top = d[KeyedArchiver::kTopKey];
                          top.set(KeyedArchiver::kRootKey, Value::array({Value::dictionary({{"_name", "x"}})}));
                          d.set(KeyedArchiver::kTopKey, top);
                      })},
        {"field of the wrong type", setRootField(0, "_name", 12)},
        {"null where text belongs", setRootField(1, "_name", Value::dictionary({{KeyedArchiver::kNullKey, true}}))},
        {"refused by its class",
         editDocument(good,
                      [](Value& d) {
                          Value top = d[KeyedArchiver::kTopKey];
                          Value root = top[KeyedArchiver::kRootKey];
                          root.mutableArray()[0].remove("_name");
                          top.set(KeyedArchiver::kRootKey, root);
                          d.set(KeyedArchiver::kTopKey, top);
                      })},
        {"unknown value form", setRootField(0, "_ppStackArray", Value::dictionary({{"plain", "dictionary"}}))},
        {"root is not an array",
         editDocument(good,
                      [](Value& d) {
                          Value top = d[KeyedArchiver::kTopKey];
                          top.set(KeyedArchiver::kRootKey, "text");
                          d.set(KeyedArchiver::kTopKey, top);
                      })},
        {"a plain property list", *fnd::PropertyList::dataWithPropertyList(Value::array({1, 2}))},
        {"empty", fnd::Data{}},
        {"garbage", fnd::Data{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0, 1}},
    };
    for (const Case& c : cases) {
        auto result = KeyedUnarchiver::unarchiveObjectArrayOfClassWithData<TestPreset>(c.archive);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().domain, KeyedArchiver::kErrorDomain) << c.what;
        EXPECT_NE(result.error().localizedDescription().find("damaged"), std::string::npos) << c.what;
    }

    // Asking for one class where the archive holds another.
    auto manager = KeyedArchiver::archivedDataWithRootObject(TestManager());
    ASSERT_TRUE(manager);
    auto asPreset = KeyedUnarchiver::unarchiveObjectOfClassWithData<TestPreset>(*manager);
    ASSERT_FALSE(asPreset);
    EXPECT_NE(asPreset.error().localizedDescription().find("CustomPresetsManager"), std::string::npos);
}

TEST(KeyedArchive, ProblemsWhileEncodingAreReportedAndLeaveTheOldFile)
{
    std::string path = testing_support::makeTempFolder("encode") + "/presets";
    ASSERT_TRUE(KeyedArchiver::archiveRootObjectArray(std::vector{makePreset("Keep me", 1)}, path));

    struct Reserved : fnd::Archivable {
        std::string archiveClassName() const override { return "Reserved"; }
        void encodeWithCoder(KeyedArchiver& c) const override { c.encodeInt(1, "$class"); }
    };
    auto reserved = KeyedArchiver::archiveRootObject(Reserved(), path);
    ASSERT_FALSE(reserved);
    EXPECT_EQ(reserved.error().code, KeyedArchiver::EncodeError);

    // Objects that contain themselves end in an error, not a crash.
    struct Loop : fnd::Archivable {
        std::shared_ptr<Loop> next;
        std::string archiveClassName() const override { return "Loop"; }
        void encodeWithCoder(KeyedArchiver& c) const override { c.encodeObject(next, "next"); }
    };
    auto loop = std::make_shared<Loop>();
    loop->next = loop;
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(*loop, path));
    loop->next.reset();

    struct Nameless : fnd::Archivable {
        std::string archiveClassName() const override { return ""; }
        void encodeWithCoder(KeyedArchiver&) const override {}
    };
    EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(Nameless()));
    EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObjectArray({nullptr}));

    auto kept = KeyedUnarchiver::unarchiveObjectArrayOfClassWithFile<TestPreset>(path);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ((*kept)[0]->name, "Keep me");
}
