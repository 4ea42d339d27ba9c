#ifndef VFS_SIM_NORMERS_H
#define VFS_SIM_NORMERS_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "evc_Relator.h"

/** Rewrites the similarities of one probe against many templates in place, so that the
 *  arrays of different probes become comparable. */
class vfs_SimNormer : public ebs_Object
{
public:
	/** accepts a similarity normer of this class or a derived one */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	/** true for any similarity normer; settings are not compared */
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual void norm( ebs_FloatArr& simArrA ) const = 0;

protected:
	/** the typed copy of the settings; objectA is of this class or a derived one */
	virtual void assignFrom( const ebs_Object& objectA ) = 0;
	/** the object header and the version of every normer */
	void writeHead( esm_OutStream& outA ) const;
	void readHead( esm_InStream& inA );
};

/** A normer without settings: its stream form is the header and the version. */
class vfs_PlainSimNormer : public vfs_SimNormer
{
public:
	using vfs_SimNormer::operator=;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
protected:
	void assignFrom( const ebs_Object& ) override {}
};

/** Leaves the similarities unchanged. */
class vfs_DummySimNormer : public vfs_PlainSimNormer
{
public:
	using vfs_SimNormer::operator=;
	const ebs_ClassId& classId() const override;
	void norm( ebs_FloatArr& simArrA ) const override;
};

/** s_i -> (1 - mean + s_i) / 2 */
class vfs_AvgSimNormer : public vfs_PlainSimNormer
{
public:
	using vfs_SimNormer::operator=;
	const ebs_ClassId& classId() const override;
	void norm( ebs_FloatArr& simArrA ) const override;
};

/** s_i -> (1 - mean of the top quarter + s_i) / 2; fewer than 4 values are left alone */
class vfs_MaxQSimNormer : public vfs_PlainSimNormer
{
public:
	using vfs_SimNormer::operator=;
	const ebs_ClassId& classId() const override;
	void norm( ebs_FloatArr& simArrA ) const override;
};

/** A normer with one factor setting ("factor = "). */
class vfs_FactorSimNormer : public vfs_SimNormer
{
public:
	explicit vfs_FactorSimNormer( float factorA ) : factorE( factorA ) {}
	vfs_FactorSimNormer( const vfs_FactorSimNormer& normerA ) : ert_RefCounter(), vfs_SimNormer(), factorE( normerA.factorE ) {}
	vfs_FactorSimNormer& operator=( const vfs_FactorSimNormer& normerA ) { factorE = normerA.factorE; return *this; }
	using vfs_SimNormer::operator=;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	float factorE;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** scales the array so that its mean absolute value becomes the factor */
class vfs_L1SimNormer : public vfs_FactorSimNormer
{
public:
	vfs_L1SimNormer() : vfs_FactorSimNormer( 0.25f ) {}
	using vfs_SimNormer::operator=;
	const ebs_ClassId& classId() const override;
	void norm( ebs_FloatArr& simArrA ) const override;
};

/** scales the array so that its root mean square becomes the factor */
class vfs_L2SimNormer : public vfs_FactorSimNormer
{
public:
	vfs_L2SimNormer() : vfs_FactorSimNormer( 0.25f ) {}
	using vfs_SimNormer::operator=;
	const ebs_ClassId& classId() const override;
	void norm( ebs_FloatArr& simArrA ) const override;
};

/** scales the array (without centring it) so that its standard deviation becomes the factor */
class vfs_StdDevSimNormer : public vfs_FactorSimNormer
{
public:
	vfs_StdDevSimNormer() : vfs_FactorSimNormer( 0.1f ) {}
	using vfs_SimNormer::operator=;
	const ebs_ClassId& classId() const override;
	void norm( ebs_FloatArr& simArrA ) const override;
};

/** Applies its inner normer to the values in [min sim, max sim) only, mapped onto [0, 1) and back. */
class vfs_WindowSimNormer : public vfs_SimNormer
{
public:
	vfs_WindowSimNormer() = default;
	vfs_WindowSimNormer( const vfs_WindowSimNormer& normerA ) : ert_RefCounter(), vfs_SimNormer() { assignFrom( normerA ); }
	vfs_WindowSimNormer& operator=( const vfs_WindowSimNormer& normerA ) { assignFrom( normerA ); return *this; }
	using vfs_SimNormer::operator=;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void norm( ebs_FloatArr& simArrA ) const override;

	float minSimE = 0.0f;
	float maxSimE = 1.0f;
	ebs_ObjectRef simNormerE;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** Applies its normers one after another. */
class vfs_SimNormerArr : public vfs_SimNormer
{
public:
	vfs_SimNormerArr() = default;
	vfs_SimNormerArr( const vfs_SimNormerArr& normerA ) : ert_RefCounter(), vfs_SimNormer() { assignFrom( normerA ); }
	vfs_SimNormerArr& operator=( const vfs_SimNormerArr& normerA ) { assignFrom( normerA ); return *this; }
	using vfs_SimNormer::operator=;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void norm( ebs_FloatArr& simArrA ) const override;

	ebs_ObjectArr arrE;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** Array relator: the similarities of a template relator (or of the cues themselves), then a normer. */
class vfs_RelatorSimNormerArrRelator : public evc_ArrRelator
{
public:
	vfs_RelatorSimNormerArrRelator() = default;
	vfs_RelatorSimNormerArrRelator( const vfs_RelatorSimNormerArrRelator& relatorA )
		: ert_RefCounter(), evc_ArrRelator(), relatorE( relatorA.relatorE ), simNormerE( relatorA.simNormerE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfs_RelatorSimNormerArrRelator& operator=( const vfs_RelatorSimNormerArrRelator& relatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void simArr( const evc_Cue& probeA, const ebs_ObjectCollection& cueArrA, ebs_FloatArr& simArrA ) const override;

	ebs_ObjectRef relatorE;
	ebs_ObjectRef simNormerE;
};

#endif
