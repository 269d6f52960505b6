// The process-wide name tables of the kernel: registered clipboard formats (sharing the numbers
// of registered window messages), the by-name class table, the application's format settings and
// the system facts read from the kernel settings.
#include <gtest/gtest.h>

#include "platform/ui/class_registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/messages.h"
#include "platform/ui/platform_facts.h"

namespace ui {
namespace {

TEST(RegisteredNames, ClipboardFormatsAndWindowMessagesShareOneTable) {
    const std::uint32_t message = RegisterWindowMessage("Shared Name Of A Test");
    // The spelling differs only in case, so the lookup finds the message's entry and answers its
    // number.
    const std::uint32_t format = RegisterClipboardFormat("shared name of a test");
    EXPECT_EQ(format, message);
    const std::uint32_t own = RegisterClipboardFormat("A Format Of A Test");
    // Registered numbers start at 0xC000, above the standard formats and the ordinary window
    // messages.
    EXPECT_GE(own, 0xC000u);
    EXPECT_NE(own, message);
    // The same sharing the other way round: the format came first and the message gets its number.
    EXPECT_EQ(RegisterWindowMessage("a format of a test"), own);
    EXPECT_EQ(GetClipboardFormatName(own), "A Format Of A Test");
    // The table keeps the spelling of the first registration; the later lower-case one did not
    // replace it.
    EXPECT_EQ(GetClipboardFormatName(message), "Shared Name Of A Test");
    // An empty name is not registered; 0 stands for no number.
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(GetClipboardFormatName(1), "");       // a standard format has no registered name
    EXPECT_EQ(GetClipboardFormatName(0xFFFF), "");  // nor a number never handed out
}

// Two classes with the same inherited constructors and nothing of their own: the registry has to
// tell them apart by type alone.
class TRegisteredComponent : public TComponent {
public:
    using TComponent::TComponent;
};
class TOtherComponent : public TComponent {
public:
    using TComponent::TComponent;
};

TEST(ClassRegistry, ClassesAreFoundByNameWithoutRegardToCase) {
    RegisterClass<TRegisteredComponent>("TRegisteredComponent");
    EXPECT_TRUE(IsClassRegistered("tregisteredcomponent"));
    TComponent owner(nullptr);
    // FindClass answers a maker, not an object; calling it with an owner creates the component
    // under that owner.
    TComponent* made = FindClass("TREGISTEREDCOMPONENT")(&owner);
    EXPECT_NE(dynamic_cast<TRegisteredComponent*>(made), nullptr);
    EXPECT_EQ(made->Owner(), &owner);
    // The table belongs to the whole process, so each test takes out the names it put in.
    UnRegisterClass("TRegisteredComponent");
    EXPECT_FALSE(IsClassRegistered("TRegisteredComponent"));
}

TEST(ClassRegistry, TheSameClassAgainIsIgnoredAndAnotherClassUnderTheNameRefused) {
    RegisterClass<TRegisteredComponent>("TTakenName");
    // Neither the repeated registration nor the refused one may change this list.
    const QStringList before = RegisteredClassNames();
    EXPECT_NO_THROW(RegisterClass<TRegisteredComponent>("TTakenName"));
    EXPECT_EQ(RegisteredClassNames(), before);
    try {
        // The clash is found without regard to case, and the error quotes the name as asked for
        // here, not as first registered.
        RegisterClass<TOtherComponent>("ttakenname");
        ADD_FAILURE() << "a taken name was given to another class";
    } catch (const EClassRegistryError& e) {
        EXPECT_EQ(e.Message(), "A class named ttakenname already exists");
    }
    EXPECT_EQ(RegisteredClassNames(), before);
    UnRegisterClass("TTakenName");
    // An unknown name throws, so callers need not test for an empty maker.
    EXPECT_THROW(FindClass("TTakenName"), EClassRegistryError);
}

TEST(AppFormatSettings, InvariantUntilTheApplicationSetsThem) {
    TFormatSettingsScope scope;
    EXPECT_EQ(AppFormatSettings().DecimalSeparator, u'.');
    rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    // Only the separator differs from the invariant settings, so the last check shows that the new
    // settings took effect.
    fs.DecimalSeparator = u',';
    SetAppFormatSettings(fs);
    EXPECT_EQ(AppFormatSettings().DecimalSeparator, u',');
}

TEST(PlatformFacts, TheCommonControlsVersionIsTheOnlyModuleVersionKnown) {
    TPlatformFactsScope scope;
    PlatformFacts().CommonControlsMajor = 5;
    PlatformFacts().CommonControlsMinor = 82;
    // The major version sits above the low 16 bits: 5 * 65536 + 82 = 327762.
    EXPECT_EQ(SystemModuleVersion("comctl32.dll"), (5 << 16) | 82);
    EXPECT_EQ(SystemModuleVersion("COMCTL32.DLL"), (5 << 16) | 82);
    EXPECT_EQ(SystemModuleVersion("shell32.dll"), -1);
    // The minor version is still 82, but an unknown major alone makes the whole answer -1.
    PlatformFacts().CommonControlsMajor = -1;  // a version that cannot be read
    EXPECT_EQ(SystemModuleVersion("comctl32.dll"), -1);
    // The test never sets this field, so 3 is the value it starts with.
    EXPECT_EQ(PlatformFacts().WheelScrollLines, 3);
}

}  // namespace
}  // namespace ui
