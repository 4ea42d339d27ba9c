#ifndef EBS_FRAMEWORK_H
#define EBS_FRAMEWORK_H

#include "ebs_Object.h"
#include "ebs_ObjectRef.h"
#include "ebs_String.h"

class ebs_JobResult;

/** A job that can be split into parts; running it fills a result object. */
class ebs_Job : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;

	virtual int64 jobId() const { return 0; }
	/** estimated work, -1.0 when unknown */
	virtual double effort() const { return -1.0; }
	virtual ebs_ClassId resultClassId() const = 0;
	virtual int64 partCountHint() const { return 0; }
	virtual int64 partSizeHint() const { return 0; }
	virtual void createPartialJob( int64 partA, int64 partsA, ebs_Job& jobA ) const;
	virtual void run( int64 partA, int64 partsA, ebs_JobResult& resultA ) const = 0;
	virtual void run( ebs_JobResult& resultA ) const { run( 0, 1, resultA ); }
	virtual void setContext( void* contextA ) { ( void ) contextA; }
};

class ebs_JobResult : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;

	virtual int64 jobId() const { return 0; }
	virtual bool complete() const { return false; }
	virtual void reset() = 0;
	virtual void mergeTo( ebs_JobResult& resultA ) const = 0;
	virtual void mergeToAndReset( ebs_JobResult& resultA ) { mergeTo( resultA ); reset(); }
};

/** Runs jobs on the calling thread. */
class ebs_Processor : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual ebs_Processor& operator=( const ebs_Processor& ) { return *this; }
	virtual bool process( const ebs_Job& jobA, ebs_JobResult& resultA ) const;
};

/** A processor that hands every job to a callback. */
class ebs_CallbackProcessor : public ebs_Processor
{
public:
	typedef bool ( *Callback )( void* userDataA, const ebs_Job& jobA, ebs_JobResult& resultA );

	ebs_CallbackProcessor() : callbackE( nullptr ), userDataE( nullptr ) {}
	ebs_CallbackProcessor( const ebs_CallbackProcessor& ) : ert_RefCounter(), ebs_Processor(), callbackE( nullptr ), userDataE( nullptr ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ebs_Processor& operator=( const ebs_Processor& processorA ) override;
	bool process( const ebs_Job& jobA, ebs_JobResult& resultA ) const override;

	virtual ebs_CallbackProcessor& operator=( const ebs_CallbackProcessor& ) { return *this; }

	void callback( Callback callbackA, void* userDataA ) { callbackE = callbackA; userDataE = userDataA; }

	Callback callbackE;
	void* userDataE;
};

/** A command line split into tokens. */
class ebs_Command : public ert_RefCounter
{
public:
	explicit ebs_Command( const ebs_String& textA = ebs_String() );
	virtual ~ebs_Command() {}
	virtual const ebs_ClassId& classId() const;

	void set( const ebs_String& textA );
	ebs_String peek( int32 nA ) const;
	ebs_String next();
	bool advance();
	int32 skipBlanks( int32 posA ) const;
	int32 tokenEnd( int32 posA ) const;
	bool isSeparator( char charA ) const;
	int32 position() const { return positionE; }

	ebs_String textE;
	int32 positionE;
};

/** Carrier of data between modules with a status word (bit 31: approved). */
class ebs_DataCarrier : public ebs_Object
{
public:
	ebs_DataCarrier() : statusE( 0 ) {}
	ebs_DataCarrier( const ebs_DataCarrier& carrierA ) : ert_RefCounter(), ebs_Object(), statusE( carrierA.statusE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	virtual ebs_DataCarrier& operator=( const ebs_DataCarrier& carrierA ) { statusE = carrierA.statusE; return *this; }
	virtual bool approved() const { return ( statusE & 0x80000000u ) != 0; }

	/** the stored word with bit 30 meaning "not approved" */
	uint32 status() const { return approved() ? ( statusE & ~0x40000000u ) : ( statusE | 0x40000000u ); }

	uint32 statusE;
};

/** Base of self-tests; messages go to the standard output by default. */
class ebs_Test : public ebs_Object
{
public:
	ebs_Test();
	ebs_Test( const ebs_Test& testA ) : ert_RefCounter(), ebs_Object(), outE( testA.outE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	virtual ebs_Test& operator=( const ebs_Test& ) { return *this; }
	virtual void run() const = 0;

	[[gnu::format( printf, 2, 3 )]] void message( const char* formatA, ... ) const;

	esm_OutStream* outE;
};

/** Calendar time in seconds since 1970-01-01 00:00:00 UTC. */
class ebs_Time
{
public:
	ebs_Time();
	explicit ebs_Time( double secondsA ) : secondsE( secondsA ) {}
	virtual ~ebs_Time() {}
	virtual const ebs_ClassId& classId() const;

	ebs_Time& time( const char* timeA );
	ebs_String text() const;
	esm_OutStream& write( esm_OutStream& outA ) const;
	esm_InStream& read( esm_InStream& inA );

	double secondsE;
};

/** Park-Miller minimal standard generator */
int32 ebs_random( int32 seedA );
double ebs_random( double seedA );

/** reads a sub-object stored inline ("data:") or as a file reference ("file =") */
esm_InStream& ebs_readDataOrFile( esm_InStream& inA, ebs_ObjectFRPtr& ptrA );

#endif
