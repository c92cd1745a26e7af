/*
 * Defines the abstract driver's defaulted constructor and virtual destructor out of line.
 */
#include "msgbase/kmb_area.h"

kmb_area::kmb_area() = default;

kmb_area::~kmb_area() = default;
