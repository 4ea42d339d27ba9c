#ifndef EGC_FERMI_H
#define EGC_FERMI_H

/** piecewise-linear logistic: exact (six digits) at -10, -9.5, ..., 10 and linear between;
 *  0.00001 below -10 and 0.99999 from 10 on */
float fermi( float xA );

#endif
