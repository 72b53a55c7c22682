// The duplicate searches of the main window.

#include "sumvaneform.h"

void SumvaneForm::checkDupBtClick() {}
void SumvaneForm::searchAllDupBtClick() {}
