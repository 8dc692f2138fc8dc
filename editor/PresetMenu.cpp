#include "MenuBar.h"

void MenuBar::showPresetMenu() {}

void MenuBar::handlePresetMenuResult(int /*result*/) {}
