#ifndef EBS_PHASE_H
#define EBS_PHASE_H

#include "ert_Types.h"

class esm_InStream;
class esm_OutStream;

/** fills the sine, cosine (512 entries each) and arc-tangent (16385 entries) tables, once */
void ebs_initPhaseTables();

/** 16-bit angle: 65536 units per turn; as int16 the range -pi .. pi. */
class ebs_Phase
{
public:
	ebs_Phase() : valueE( 0 ) {}
	explicit ebs_Phase( uint16 valueA ) : valueE( valueA ) {}

	/** angle of realA + i imagA through the arc-tangent table */
	ebs_Phase& set( float realA, float imagA );
	float sin() const;
	float cos() const;

	uint16 value() const { return valueE; }
	void value( uint16 valueA ) { valueE = valueA; }
	bool operator==( const ebs_Phase& phaseA ) const { return valueE == phaseA.valueE; }

	esm_OutStream& write( esm_OutStream& outA ) const;
	esm_InStream& read( esm_InStream& inA );

	uint16 valueE;
};

const float* ebs_sinTable();
const float* ebs_cosTable();
const uint16* ebs_atanTable();

#endif
