#pragma once
// The look of the grid's row tree nodes (CellNode): glyph kind and colours, the tree lines, the
// indent per level, and whether expanding a node closes the others.
#include <cstdint>

#include "grid/core/settings_owner.h"
#include "platform/ui/graphics.h"

namespace grid {

enum TNodeType : std::uint8_t { cnFlat, cn3D, cnGlyph, cnLeaf, cnXP };

class TCellNode : public ui::TPersistent {
public:
    explicit TCellNode(TSettingsOwner* grid = nullptr) : FOwner(grid) {}
    // From a TCellNode only: colours, ExpandOne, NodeType, NodeIndent, both glyphs, the tree settings.
    void Assign(const ui::TPersistent* source) override;

    ui::TColor Color() const { return FColor; }
    void SetColor(ui::TColor value) { FColor = value; }
    TNodeType NodeType() const { return FNodeType; }
    void SetNodeType(TNodeType value);
    ui::TColor NodeColor() const { return FNodeColor; }
    void SetNodeColor(ui::TColor value) { FNodeColor = value; }
    ui::TBitmap& ExpandGlyph() { return FExpandGlyph; }
    void SetExpandGlyph(const ui::TBitmap& value) { FExpandGlyph.Assign(&value); }
    bool ExpandOne() const { return FExpandOne; }
    void SetExpandOne(bool value) { FExpandOne = value; }
    ui::TBitmap& ContractGlyph() { return FContractGlyph; }
    void SetContractGlyph(const ui::TBitmap& value) { FContractGlyph.Assign(&value); }
    bool ShowTree() const { return FShowTree; }
    void SetShowTree(bool value);
    bool ShowTreeFull() const { return FShowTreeFull; }
    void SetShowTreeFull(bool value);
    int NodeIndent() const { return FNodeIndent; }
    void SetNodeIndent(int value);
    ui::TColor TreeColor() const { return FTreeColor; }
    void SetTreeColor(ui::TColor value);

private:
    void Changed();
    ui::TColor FColor = 0xC0C0C0;
    TNodeType FNodeType = cnXP;
    ui::TColor FNodeColor = 0;
    ui::TBitmap FExpandGlyph;
    bool FExpandOne = false;
    ui::TBitmap FContractGlyph;
    TSettingsOwner* FOwner;
    bool FShowTree = true;
    bool FShowTreeFull = true;
    int FNodeIndent = 12;
    ui::TColor FTreeColor = 0x808080;
};

}  // namespace grid
