// The lawyer's own particulars and the minimum wage: the single row of table LawyerInfo.
#pragma once

#include "model/typed_record.h"

class LawyerInfoRecord : public TypedRecord {
public:
    // The row with id_lawyer 1, made with the database file; when a file lacks it, it is made
    // here as the file's creation makes it.
    explicit LawyerInfoRecord(Database* database);

    // The texts are filled by position on the sheet: its first name field goes to lname.
    LPCWSTR get_lname();
    void set_lname(LPCWSTR value);
    LPCWSTR get_fname();
    void set_fname(LPCWSTR value);
    LPCWSTR get_mname();
    void set_mname(LPCWSTR value);
    LPCWSTR get_certificate();
    void set_certificate(LPCWSTR value);
    LPCWSTR get_reg_n();
    void set_reg_n(LPCWSTR value);
    LPCWSTR get_the_bar();
    void set_the_bar(LPCWSTR value);
    LPCWSTR get_countr();
    void set_countr(LPCWSTR value);
    LPCWSTR get_state();
    void set_state(LPCWSTR value);
    LPCWSTR get_region();
    void set_region(LPCWSTR value);
    LPCWSTR get_city();
    void set_city(LPCWSTR value);
    LPCWSTR get_street();
    void set_street(LPCWSTR value);
    LPCWSTR get_house();
    void set_house(LPCWSTR value);
    LPCWSTR get_build();
    void set_build(LPCWSTR value);
    LPCWSTR get_flat();
    void set_flat(LPCWSTR value);
    LPCWSTR get_home_phone();
    void set_home_phone(LPCWSTR value);
    LPCWSTR get_work_phone();
    void set_work_phone(LPCWSTR value);
    // The statutory minimum wage on which the minimum-wage arrangement is rated.
    double get_mrot();
    void set_mrot(double value);
};
