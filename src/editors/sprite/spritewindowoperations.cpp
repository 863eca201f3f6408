// Sprite window: the strip's requests carried out as structure edits.
#include "editors/sprite/spritewindow.h"

#include <QCoreApplication>

#include <utility>

// Carries each edit in this file: announces it to the bank's listeners, runs the change with
// _writing raised, announces the finished step under its undo text, then refreshes the window.
// Without a bank nothing is announced or run.
void SpriteWindow::structureEdit(const QString& text, const std::function<void(SpriteBank&)>& change)
{
    if (!_sprites)
        return;
    // A guarded copy keeps naming the bank that was announced even if _sprites is pointed
    // elsewhere meanwhile, and turns null if the bank is destroyed, hence the second test before
    // structureChanged.
    QPointer<SpriteBank> bank = _sprites;
    emit bank->structureAboutToChange();
    {
        // The earlier value is put back rather than false, so an edit nested inside another does
        // not lower the outer one's flag.
        const bool was = std::exchange(_writing, true);
        change(*bank);
        _writing = was;
    }
    if (bank)
        emit bank->structureChanged(text);
    refresh();
}

void SpriteWindow::addSprite()
{
    structureEdit(QCoreApplication::translate("Undo Commands", "Add Sprite"),
                  [](SpriteBank& bank) { bank.addSprite(); });
}

void SpriteWindow::deleteSprite(int index)
{
    structureEdit(QCoreApplication::translate("Undo Commands", "Delete Sprite"),
                  [index](SpriteBank& bank) { bank.deleteSprite(index); });
}

void SpriteWindow::clearSprite(int index)
{
    structureEdit(QCoreApplication::translate("Undo Commands", "Clear Sprite"), [index](SpriteBank& bank) {
        // An index outside the bank changes no image, yet both structure signals still go out,
        // since the test sits inside the change.
        if (index < 0 || index >= bank.spriteCount())
            return;
        // Starting from a copy keeps the sprite's size and format; only the pixel values become 0.
        QImage blank = bank.sprite(index);
        blank.fill(0);
        bank.setImage(index, blank);
    });
}

void SpriteWindow::copySprite(int source, int dest)
{
    structureEdit(QCoreApplication::translate("Undo Commands", "Copy Sprite"),
                  [source, dest](SpriteBank& bank) { bank.setImage(dest, bank.sprite(source)); });
}

void SpriteWindow::moveSprite(int source, int dest)
{
    structureEdit(QCoreApplication::translate("Undo Commands", "Move Sprite"),
                  [source, dest](SpriteBank& bank) {
                      if (source == dest)
                          return;
                      // Kept aside because the first step of either loop overwrites source. With A
                      // B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C.
                      const QImage kept = bank.sprite(source);
                      // Each sprite between the two steps one place towards source.
                      if (dest > source) {
                          for (int i = source; i < bank.spriteCount(); ++i) {
                              bank.setImage(i, bank.sprite(i + 1));
                              emit bank.spriteSwapped(i, i + 1);
                              if (i + 1 == dest)
                                  break;
                          }
                      } else {
                          for (int i = source; i - 1 >= dest; --i) {
                              bank.setImage(i, bank.sprite(i - 1));
                              emit bank.spriteSwapped(i, i - 1);
                          }
                      }
                      bank.setImage(dest, kept);
                      emit bank.spriteSwapped(dest, source);
                      emit bank.spriteMoved(source, dest);
                  });
}
