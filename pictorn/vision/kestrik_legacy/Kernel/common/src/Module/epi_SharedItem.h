#ifndef EPI_SHAREDITEM_H
#define EPI_SHAREDITEM_H

#include "ebs_Collections.h"

/** A named object that a module list offers to the modules below it. */
class epi_SharedItem : public ebs_Object
{
public:
	epi_SharedItem() {}
	epi_SharedItem( const epi_SharedItem& itemA ) : ert_RefCounter(), ebs_Object() { copy( itemA ); }
	epi_SharedItem& operator=( const epi_SharedItem& itemA ) { copy( itemA ); return *this; }
	using ebs_Object::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override;
	void clear() override;

	virtual void copy( const epi_SharedItem& itemA );

	ebs_String nameE;
	ebs_String maintenanceNameE;
	ebs_ObjectRef sharedRefE;
};

/** The shared items of one module list. */
class epi_SharedItemManager : public ebs_Object
{
public:
	epi_SharedItemManager() {}
	epi_SharedItemManager( const epi_SharedItemManager& managerA ) : ert_RefCounter(), ebs_Object() { copy( managerA ); }
	epi_SharedItemManager& operator=( const epi_SharedItemManager& managerA ) { copy( managerA ); return *this; }
	using ebs_Object::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override;
	void clear() override { itemListE.clear(); }

	virtual void copy( const epi_SharedItemManager& managerA );

	/** the position of the first item of exactly that name, or -1 */
	int32 index( const ebs_String& nameA ) const;
	int32 size() const { return itemListE.size(); }
	const epi_SharedItem& item( int32 indexA ) const;
	/** appends an item sharing a copy of the object under the name */
	epi_SharedItem& add( const ebs_String& nameA, const ebs_Object& objectA );

	ebs_ObjectList itemListE;
};

#endif
