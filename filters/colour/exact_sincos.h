// Sine and cosine from additions and multiplications only, so that every platform's build gets
// the same bits (the maths libraries of Linux and Windows differ in their last bits).
#pragma once

struct SineCosine {
  double sine;
  double cosine;
};

SineCosine ExactSineCosine(double radians);
