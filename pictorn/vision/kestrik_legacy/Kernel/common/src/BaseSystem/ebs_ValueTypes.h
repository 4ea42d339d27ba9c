#ifndef EBS_VALUETYPES_H
#define EBS_VALUETYPES_H

#include "ebs_Phase.h"

class esm_InStream;
class esm_OutStream;

/** complex value: text "( re + iim )" */
struct ebs_Complex
{
	float re = 0.0f;
	float im = 0.0f;

	ebs_Complex() {}
	ebs_Complex( float reA, float imA ) : re( reA ), im( imA ) {}
	/** sqrt( re * re + im * im ) in double, rounded to float */
	float abs() const;
	bool operator==( const ebs_Complex& cA ) const { return re == cA.re && im == cA.im; }
};

/** magnitude and phase: text "abs exp( phasePI i ) " */
struct ebs_AbsPhase
{
	float abs = 0.0f;
	ebs_Phase phase;

	ebs_AbsPhase() {}
	ebs_AbsPhase( float absA, ebs_Phase phaseA ) : abs( absA ), phase( phaseA ) {}
	ebs_Complex complex() const;
	bool operator==( const ebs_AbsPhase& aA ) const { return abs == aA.abs && phase == aA.phase; }
};

/** the phase of a complex value (0 for 0 + 0i) */
ebs_Phase ebs_phaseOf( const ebs_Complex& cA );
ebs_AbsPhase ebs_absPhaseOf( const ebs_Complex& cA );

struct ebs_RGBByte
{
	uint8 r = 0;
	uint8 g = 0;
	uint8 b = 0;
	bool operator==( const ebs_RGBByte& cA ) const { return r == cA.r && g == cA.g && b == cA.b; }
};

struct ebs_UVByte
{
	uint8 u = 0;
	uint8 v = 0;
	bool operator==( const ebs_UVByte& cA ) const { return u == cA.u && v == cA.v; }
};

// stream forms of single values, as the arrays and images embed them
void ebs_writeValue( esm_OutStream& outA, bool valueA );
void ebs_writeValue( esm_OutStream& outA, uint8 valueA );
void ebs_writeValue( esm_OutStream& outA, int16 valueA );
void ebs_writeValue( esm_OutStream& outA, int32 valueA );
void ebs_writeValue( esm_OutStream& outA, int64 valueA );
void ebs_writeValue( esm_OutStream& outA, float valueA );
void ebs_writeValue( esm_OutStream& outA, double valueA );
void ebs_writeValue( esm_OutStream& outA, const ebs_Complex& valueA );
void ebs_writeValue( esm_OutStream& outA, const ebs_AbsPhase& valueA );
void ebs_writeValue( esm_OutStream& outA, const ebs_RGBByte& valueA );
void ebs_writeValue( esm_OutStream& outA, const ebs_UVByte& valueA );

void ebs_readValue( esm_InStream& inA, bool& valueA );
/** bytes are read as int16 in text and keep their low 8 bits */
void ebs_readValue( esm_InStream& inA, uint8& valueA );
void ebs_readValue( esm_InStream& inA, int16& valueA );
void ebs_readValue( esm_InStream& inA, int32& valueA );
void ebs_readValue( esm_InStream& inA, int64& valueA );
void ebs_readValue( esm_InStream& inA, float& valueA );
void ebs_readValue( esm_InStream& inA, double& valueA );
void ebs_readValue( esm_InStream& inA, ebs_Complex& valueA );
void ebs_readValue( esm_InStream& inA, ebs_AbsPhase& valueA );
void ebs_readValue( esm_InStream& inA, ebs_RGBByte& valueA );
void ebs_readValue( esm_InStream& inA, ebs_UVByte& valueA );

#endif
