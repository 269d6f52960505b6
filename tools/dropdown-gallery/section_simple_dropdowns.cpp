// The gallery's section of the simple drop-downs: a control drop-down whose pop-up holds a list,
// a track-bar drop-down and a memo drop-down, one under the other with their caption labels.
#include "drop_down_row.h"
#include "gallery.h"
#include "grid/dropdowns/control_drop_down.h"
#include "grid/dropdowns/memo_drop_down.h"
#include "grid/dropdowns/track_bar_drop_down.h"
#include "platform/ui/list_box.h"

namespace gallery {

int BuildSimpleDropDowns(ui::TWinControl* parent, int top) {
    auto* control = Place<grid::TZivUziveriRaviRovi>(parent, top, QStringLiteral("Control:"));
    control->DropDownHeader().Caption = QStringLiteral("Pick a season");
    control->DropDownFooter().SetVisible(false);
    auto* list = new ui::TListBox(parent);
    list->SetBounds(0, 0, kWidth, 96);
    for (const char* season : {"Summer", "Autumn", "Winter", "Spring"})
        list->Items().Add(QString::fromUtf8(season));
    // A click on an item takes it into the edit and closes the pop-up.
    list->OnClick = [control, list](ui::TControl*) {
        if (list->ItemIndex() < 0) return;
        control->SetText(list->Items().Strings(list->ItemIndex()));
        control->HideDropDown(false);
    };
    control->SetControl(list);
    control->SetText(QStringLiteral("Summer"));
    top += kHeight + kGap;

    auto* track = Place<grid::TVarIdidoVurEredIrod>(parent, top, QStringLiteral("Track bar:"));
    track->SetMax(20);
    track->SetPageSize(4);
    track->SetPosition(5);
    top += kHeight + kGap;

    auto* memo = Place<grid::TRazAvarIvovOzov>(parent, top, QStringLiteral("Memo:"));
    memo->SetEditorEnabled(false);
    memo->MemoScrollBars = ui::ssVertical;
    memo->SetMemoText({QStringLiteral("Paddock notes"), QStringLiteral("Resown in autumn")});
    top += kHeight + kGap;
    return top;
}

}  // namespace gallery
