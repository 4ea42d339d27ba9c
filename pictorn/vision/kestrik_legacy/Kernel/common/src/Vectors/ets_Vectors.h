#ifndef ETS_VECTORS_H
#define ETS_VECTORS_H

#include "ebs_ClassId.h"
#include "ert_Types.h"

class esm_InStream;
class esm_OutStream;

/** float to integer conversion */
enum ebs_FloatConvType : int32
{
	ebs_ROUND = 1,
	ebs_FLOOR = 2,
	ebs_CEIL = 3
};

/** the kind of transform to estimate; the names are also the text form */
enum ets_AltType : int32
{
	ets_IDENTITY = 1,
	ets_TRANS = 2,
	ets_TRANS_SCALE = 3,
	ets_RIGID = 4,
	ets_LINEAR = 5,
	ets_TRANS_SCALE_XYZ = 6,
	ets_RIGID_MIRROR = 7,
	ets_RIGID_L2 = 8,
	ets_RIGID_MIRROR_L2 = 9
};

class ets_Float2DVec;
class ets_Double2DVec;
class ets_Double3DVec;

class ets_Int2DVec
{
public:
	ets_Int2DVec() : x( 0 ), y( 0 ) {}
	ets_Int2DVec( int32 xA, int32 yA ) : x( xA ), y( yA ) {}
	explicit ets_Int2DVec( const ets_Float2DVec& vecA );
	explicit ets_Int2DVec( const ets_Double2DVec& vecA );
	virtual ~ets_Int2DVec() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );

	ets_Int2DVec& operator=( const ets_Float2DVec& vecA );
	ets_Int2DVec& operator=( const ets_Double2DVec& vecA );
	ets_Int2DVec& operator+=( const ets_Int2DVec& vecA ) { x += vecA.x; y += vecA.y; return *this; }
	ets_Int2DVec& operator-=( const ets_Int2DVec& vecA ) { x -= vecA.x; y -= vecA.y; return *this; }
	ets_Int2DVec& operator*=( double sA ) { x = int32( x * sA ); y = int32( y * sA ); return *this; }
	int32 operator*( const ets_Int2DVec& vecA ) const { return x * vecA.x + y * vecA.y; }
	double norm2() const { return double( x * x + y * y ); }
	ets_Int2DVec& import( const ets_Float2DVec& float2DVecA, ebs_FloatConvType convTypeA );

	int32 x;
	int32 y;
};

class ets_Int3DVec
{
public:
	ets_Int3DVec() : x( 0 ), y( 0 ), z( 0 ) {}
	ets_Int3DVec( int32 xA, int32 yA, int32 zA ) : x( xA ), y( yA ), z( zA ) {}
	virtual ~ets_Int3DVec() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );

	int32 x;
	int32 y;
	int32 z;
};

class ets_Float2DVec
{
public:
	ets_Float2DVec() : x( 0.0f ), y( 0.0f ) {}
	ets_Float2DVec( float xA, float yA ) : x( xA ), y( yA ) {}
	ets_Float2DVec( const ets_Int2DVec& vecA ) : x( float( vecA.x ) ), y( float( vecA.y ) ) {}
	explicit ets_Float2DVec( const ets_Double2DVec& vecA );
	virtual ~ets_Float2DVec() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );

	ets_Float2DVec& operator=( const ets_Int2DVec& vecA ) { x = float( vecA.x ); y = float( vecA.y ); return *this; }
	ets_Float2DVec operator+( const ets_Float2DVec& vecA ) const { return ets_Float2DVec( x + vecA.x, y + vecA.y ); }
	ets_Float2DVec operator-( const ets_Float2DVec& vecA ) const { return ets_Float2DVec( x - vecA.x, y - vecA.y ); }
	ets_Float2DVec& operator+=( const ets_Float2DVec& vecA ) { x += vecA.x; y += vecA.y; return *this; }
	ets_Float2DVec& operator-=( const ets_Float2DVec& vecA ) { x -= vecA.x; y -= vecA.y; return *this; }
	ets_Float2DVec& operator*=( float sA ) { x *= sA; y *= sA; return *this; }
	float operator*( const ets_Float2DVec& vecA ) const { return x * vecA.x + y * vecA.y; }
	bool operator==( const ets_Float2DVec& vecA ) const;
	bool operator!=( const ets_Float2DVec& vecA ) const { return !operator==( vecA ); }
	double norm2() const { return double( x * x + y * y ); }
	double norm() const;
	ets_Float2DVec& normalize();
	float angle( const ets_Float2DVec& vecA ) const;

	float x;
	float y;
};

class ets_Float3DVec
{
public:
	ets_Float3DVec() : x( 0.0f ), y( 0.0f ), z( 0.0f ) {}
	ets_Float3DVec( float xA, float yA, float zA ) : x( xA ), y( yA ), z( zA ) {}
	explicit ets_Float3DVec( const ets_Float2DVec& vecA ) : x( vecA.x ), y( vecA.y ), z( 0.0f ) {}
	explicit ets_Float3DVec( const ets_Double3DVec& vecA );
	virtual ~ets_Float3DVec() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );

	ets_Float3DVec& operator=( const ets_Float2DVec& vecA ) { x = vecA.x; y = vecA.y; z = 0.0f; return *this; }
	ets_Float3DVec& operator=( const ets_Double3DVec& vecA );
	ets_Float3DVec operator+( const ets_Float3DVec& vecA ) const { return ets_Float3DVec( x + vecA.x, y + vecA.y, z + vecA.z ); }
	ets_Float3DVec operator-( const ets_Float3DVec& vecA ) const { return ets_Float3DVec( x - vecA.x, y - vecA.y, z - vecA.z ); }
	ets_Float3DVec& operator+=( const ets_Float3DVec& vecA ) { x += vecA.x; y += vecA.y; z += vecA.z; return *this; }
	ets_Float3DVec& operator-=( const ets_Float3DVec& vecA ) { x -= vecA.x; y -= vecA.y; z -= vecA.z; return *this; }
	ets_Float3DVec& operator*=( float sA ) { x *= sA; y *= sA; z *= sA; return *this; }
	float operator*( const ets_Float3DVec& vecA ) const { return x * vecA.x + y * vecA.y + z * vecA.z; }
	ets_Float3DVec cross( const ets_Float3DVec& vecA ) const
	{
		return ets_Float3DVec( y * vecA.z - z * vecA.y, z * vecA.x - x * vecA.z, x * vecA.y - y * vecA.x );
	}
	bool operator==( const ets_Float3DVec& vecA ) const;
	bool operator!=( const ets_Float3DVec& vecA ) const { return !operator==( vecA ); }
	double norm2() const { return double( x * x + y * y + z * z ); }
	double norm() const;
	ets_Float3DVec& normalize();

	float x;
	float y;
	float z;
};

class ets_Double2DVec
{
public:
	ets_Double2DVec() : x( 0.0 ), y( 0.0 ) {}
	ets_Double2DVec( double xA, double yA ) : x( xA ), y( yA ) {}
	ets_Double2DVec( const ets_Int2DVec& vecA ) : x( vecA.x ), y( vecA.y ) {}
	ets_Double2DVec( const ets_Float2DVec& vecA ) : x( vecA.x ), y( vecA.y ) {}
	virtual ~ets_Double2DVec() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );

	ets_Double2DVec& operator=( const ets_Int2DVec& vecA ) { x = vecA.x; y = vecA.y; return *this; }
	ets_Double2DVec& operator=( const ets_Float2DVec& vecA ) { x = vecA.x; y = vecA.y; return *this; }
	ets_Double2DVec operator+( const ets_Double2DVec& vecA ) const { return ets_Double2DVec( x + vecA.x, y + vecA.y ); }
	ets_Double2DVec operator-( const ets_Double2DVec& vecA ) const { return ets_Double2DVec( x - vecA.x, y - vecA.y ); }
	ets_Double2DVec& operator+=( const ets_Double2DVec& vecA ) { x += vecA.x; y += vecA.y; return *this; }
	ets_Double2DVec& operator*=( double sA ) { x *= sA; y *= sA; return *this; }
	double operator*( const ets_Double2DVec& vecA ) const { return x * vecA.x + y * vecA.y; }
	double norm2() const { return x * x + y * y; }
	double norm() const;
	ets_Double2DVec& normalize();

	double x;
	double y;
};

class ets_Double3DVec
{
public:
	ets_Double3DVec() : x( 0.0 ), y( 0.0 ), z( 0.0 ) {}
	ets_Double3DVec( double xA, double yA, double zA ) : x( xA ), y( yA ), z( zA ) {}
	ets_Double3DVec( const ets_Float3DVec& vecA ) : x( vecA.x ), y( vecA.y ), z( vecA.z ) {}
	virtual ~ets_Double3DVec() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );

	ets_Double3DVec& operator=( const ets_Float3DVec& vecA ) { x = vecA.x; y = vecA.y; z = vecA.z; return *this; }
	ets_Double3DVec& operator+=( const ets_Double3DVec& vecA ) { x += vecA.x; y += vecA.y; z += vecA.z; return *this; }
	ets_Double3DVec& operator-=( const ets_Double3DVec& vecA ) { x -= vecA.x; y -= vecA.y; z -= vecA.z; return *this; }
	ets_Double3DVec& operator*=( double sA ) { x *= sA; y *= sA; z *= sA; return *this; }

	double x;
	double y;
	double z;
};

/** The points start + t * direction. */
class ets_Line
{
public:
	ets_Line() {}
	ets_Line( const ets_Double2DVec& startA, const ets_Double2DVec& directionA ) : start( startA ), direction( directionA ) {}
	virtual ~ets_Line() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );

	void set( const ets_Double2DVec& startA, const ets_Double2DVec& directionA ) { start = startA; direction = directionA; }
	/** the parameter t at which this line meets lineA (the largest float for parallel lines) */
	double intersect( const ets_Line& lineA ) const;

	ets_Double2DVec start;
	ets_Double2DVec direction;
};

#endif
